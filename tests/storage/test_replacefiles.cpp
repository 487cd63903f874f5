// Replacing a catalog's files together: a run killed or failed at any point leaves, once
// the catalog is opened again, every file old or every file new, and no temporary.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/replacefiles.h"
#include "testkit.h"

namespace {

class ReplaceFilesTest : public ZelTest {
protected:
    std::vector<std::string> Targets() const { return {dir / "BOOKS.DAT", dir / "BOOKS.SET", dir / "BOOKSX02.WDX"}; }

    void WriteOld() {
        for (const std::string& t : Targets()) WriteFileBytes(t, "old " + FileNamePart(t));
    }

    // Writes the new files beside the old ones and puts them in place.
    bool Replace() {
        std::vector<FileSwap> swaps;
        for (const std::string& t : Targets()) {
            std::string temp = CreateTempBeside(t);
            if (temp.empty()) return false;
            WriteFileBytes(temp, "new " + FileNamePart(t));
            swaps.push_back({temp, t});
        }
        return ReplaceFilesTogether(swaps);
    }

    // "old" or "new" when every target is so; "mixed" otherwise.
    std::string State() const {
        std::set<std::string> seen;
        for (const std::string& t : Targets()) seen.insert(ReadFileBytes(t).substr(0, 3));
        return seen.size() == 1 ? *seen.begin() : "mixed";
    }

    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
        return names;
    }

    long ChecksOfAWholeRun() {
        WriteOld();
        DisarmFaults();
        EXPECT_TRUE(Replace());
        long n = FaultChecksPassed();
        DisarmFaults();
        EXPECT_EQ(State(), "new");
        return n;
    }
};

const std::set<std::string> kOnlyTargets = {"BOOKS.DAT", "BOOKS.SET", "BOOKSX02.WDX"};

TEST_F(ReplaceFilesTest, KilledAtEveryPointLeavesOldOrNewAfterTheNextOpen) {
    const long points = ChecksOfAWholeRun();
    ASSERT_GE(points, 7);  // three syncs, the intent's write, sync and rename, renames...
    bool sawOld = false, sawNew = false;
    for (long k = 1; k <= points; ++k) {
        WriteOld();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ArmFault(k, FaultAction::Kill);
            Replace();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 70) << "point " << k;
        FinishInterruptedReplace(dir.path(), "BOOKS");
        const std::string state = State();
        EXPECT_TRUE(state == "old" || state == "new") << "point " << k << ": " << state;
        sawOld |= state == "old";
        sawNew |= state == "new";
        EXPECT_EQ(Listing(), kOnlyTargets) << "point " << k;
    }
    EXPECT_TRUE(sawOld && sawNew);
}

// What makes the commit point hold after a power loss: each new file synced before the
// intent is written, the intent synced before it is renamed into place, the directory synced
// after that rename and again after the files' renames, and only then the intent removed.
TEST_F(ReplaceFilesTest, SyncsTheNewFilesTheIntentAndTheDirectoryInOrder) {
    WriteOld();
    RecordFaultOps(true);
    ASSERT_TRUE(Replace());
    EXPECT_EQ(RecordedFaultOps(), "SSS" "WSR" "S" "RRR" "S" "D");
    EXPECT_EQ(State(), "new");
}

// Before the commit point a failure is told and leaves the old files; after it the failed
// step is done again at once and the replacement succeeds without a word. Either way
// nothing is left beside the targets, before any open.
TEST_F(ReplaceFilesTest, FailedBeforeTheCommitIsToldAndOldAfterItSucceedsNew) {
    const long points = ChecksOfAWholeRun();
    const long afterCommit = 5;  // three renames, the directory's sync, the intent's removal
    for (long k = 1; k <= points; ++k) {
        const bool committed = k > points - afterCommit;
        SCOPED_TRACE("point " + std::to_string(k) + (committed ? ", committed" : ""));
        WriteOld();
        msgs.Clear();
        ArmFault(k, FaultAction::Fail, ENOSPC);
        const bool ok = Replace();
        DisarmFaults();
        EXPECT_EQ(ok, committed);
        EXPECT_EQ(msgs.Texts(), committed ? std::vector<std::string>{} : std::vector<std::string>{"The disk is full."});
        EXPECT_EQ(State(), committed ? "new" : "old");
        EXPECT_EQ(Listing(), kOnlyTargets);
    }
}

// Other errors than a full disk before the commit point: each is told once, an I/O error
// while the intent file is written, synced or renamed as well, and the old files stay.
TEST_F(ReplaceFilesTest, AnyErrorBeforeTheCommitIsTold) {
    const long beforeCommit = ChecksOfAWholeRun() - 5;
    const struct {
        int err;
        const char* told;
    } errors[] = {
        {EIO, "The disk is full."},
        {EACCES, "Can't open your file for that type of access."},
        {ENOMEDIUM, "The disk is not ready."},
    };
    for (const auto& e : errors)
        for (long k = 1; k <= beforeCommit; ++k) {
            SCOPED_TRACE("errno " + std::to_string(e.err) + ", point " + std::to_string(k));
            WriteOld();
            msgs.Clear();
            ArmFault(k, FaultAction::Fail, e.err);
            EXPECT_FALSE(Replace());
            DisarmFaults();
            EXPECT_EQ(msgs.Texts(), std::vector<std::string>{e.told});
            EXPECT_EQ(State(), "old");
            EXPECT_EQ(Listing(), kOnlyTargets);
        }
}

// A file that still cannot be put in place after the commit point is told; the intent stays,
// and the next open completes the replacement once it can.
TEST_F(ReplaceFilesTest, ARenameThatKeepsFailingIsToldAndFinishedByTheNextOpen) {
    WriteOld();
    const std::string set = dir / "BOOKS.SET";
    std::filesystem::remove(set);
    std::filesystem::create_directory(set);  // a file cannot be renamed over it
    WriteFileBytes(dir / "BOOKS.SET/inside", "x");
    msgs.Clear();
    EXPECT_FALSE(Replace());
    EXPECT_EQ(msgs.Texts().size(), 1u);
    FinishInterruptedReplace(dir.path(), "BOOKS");  // still in the way: nothing is lost
    EXPECT_TRUE(std::filesystem::exists(dir / "BOOKS.DAT.~intent"));
    std::filesystem::remove_all(set);
    FinishInterruptedReplace(dir.path(), "BOOKS");
    EXPECT_EQ(State(), "new");
    EXPECT_EQ(Listing(), kOnlyTargets);
}

TEST_F(ReplaceFilesTest, RecoveryLeavesOtherCatalogsAndHostileIntentsAlone) {
    WriteOld();
    WriteFileBytes(dir / "OTHER.DAT.~abc123", "another catalog's temporary");
    WriteFileBytes(dir / "BOOKS.DAT.~zzzzzz", "a leftover");
    WriteFileBytes(dir / "BOOKS.SET.~intent", "../../etc/passwd\tBOOKS.SET\nend\n");
    FinishInterruptedReplace(dir.path(), "BOOKS");
    EXPECT_EQ(State(), "old");
    std::set<std::string> expected = kOnlyTargets;
    expected.insert("OTHER.DAT.~abc123");
    EXPECT_EQ(Listing(), expected);
}

// An intent file is carried out only when each of its lines puts a temporary made for one of
// this catalog's own files over that file. Any other is removed without a single rename
// (even its sound lines); the temporaries it names go as leftovers when they are this
// catalog's, and nothing of another catalog is touched.
TEST_F(ReplaceFilesTest, AnIntentThatIsNotThisCatalogsRenamesNothing) {
    struct Case {
        const char* what;
        std::string intentName;
        std::string intent;
        std::vector<std::string> temps;  // created beside, with new bytes
        std::set<std::string> survivors;  // besides the targets and OTHER's files
    };
    const Case cases[] = {
        {"another catalog's file as target", "BOOKS.SET.~intent", "BOOKS.SET.~abc123\tOTHER.DAT\nend\n",
         {"BOOKS.SET.~abc123"}, {}},
        {"another catalog's temporary over its file", "BOOKS.DAT.~intent", "OTHER.DAT.~abc123\tOTHER.DAT\nend\n",
         {"OTHER.DAT.~abc123"}, {"OTHER.DAT.~abc123"}},
        {"another catalog's file as the temporary", "BOOKS.DAT.~intent", "OTHER.DAT\tBOOKS.DAT\nend\n", {}, {}},
        {"one file's temporary over another", "BOOKS.DAT.~intent", "BOOKS.SET.~abc123\tBOOKS.DAT\nend\n",
         {"BOOKS.SET.~abc123"}, {}},
        {"the intent itself as the temporary", "BOOKS.DAT.~intent", "BOOKS.DAT.~intent\tBOOKS.DAT\nend\n", {}, {}},
        {"a path as the temporary", "BOOKS.DAT.~intent", "sub/BOOKS.DAT.~abc123\tBOOKS.DAT\nend\n", {}, {}},
        {"a temporary of another form", "BOOKS.DAT.~intent", "BOOKS.DAT.new\tBOOKS.DAT\nend\n", {"BOOKS.DAT.new"},
         {"BOOKS.DAT.new"}},
        {"a tail of seven characters", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc1234\tBOOKS.DAT\nend\n",
         {"BOOKS.DAT.~abc1234"}, {"BOOKS.DAT.~abc1234"}},
        {"the memo file as target", "BOOKS.DAT.~intent", "BOOKS.MEM.~abc123\tBOOKS.MEM\nend\n",
         {"BOOKS.MEM.~abc123"}, {}},
        {"a sound line, then a bad one", "BOOKS.DAT.~intent",
         "BOOKS.DAT.~abc123\tBOOKS.DAT\nBOOKS.SET.~abc123\tOTHER.SET\nend\n", {"BOOKS.DAT.~abc123", "BOOKS.SET.~abc123"},
         {}},
        {"one target twice", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc123\tBOOKS.DAT\nBOOKS.DAT.~def456\tBOOKS.DAT\nend\n",
         {"BOOKS.DAT.~abc123", "BOOKS.DAT.~def456"}, {}},
        {"no end line", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc123\tBOOKS.DAT\n", {"BOOKS.DAT.~abc123"}, {}},
        {"bytes after the end line", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc123\tBOOKS.DAT\nend\nBOOKS.SET.~x\n",
         {"BOOKS.DAT.~abc123"}, {}},
        {"carriage returns", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc123\tBOOKS.DAT\r\nend\r\n", {"BOOKS.DAT.~abc123"}, {}},
        {"no tab", "BOOKS.DAT.~intent", "BOOKS.DAT.~abc123 BOOKS.DAT\nend\n", {"BOOKS.DAT.~abc123"}, {}},
        {"far too long", "BOOKS.DAT.~intent", std::string(5000, '#') + "\nend\n", {}, {}},
        // Not hostile: the renames were all made before an interruption, the intent stayed.
        {"temporaries already gone", "BOOKS.DAT.~intent",
         "BOOKS.DAT.~abc123\tBOOKS.DAT\nBOOKSX02.WDX.~abc123\tBOOKSX02.WDX\nend\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        WriteOld();
        WriteFileBytes(dir / "OTHER.DAT", "other data");
        WriteFileBytes(dir / "OTHER.SET", "other definitions");
        for (const std::string& t : c.temps) WriteFileBytes(dir / t, "new hostile");
        WriteFileBytes(dir / c.intentName, c.intent);
        FinishInterruptedReplace(dir.path(), "BOOKS");
        EXPECT_EQ(State(), "old");
        EXPECT_EQ(ReadFileBytes(dir / "OTHER.DAT"), "other data");
        EXPECT_EQ(ReadFileBytes(dir / "OTHER.SET"), "other definitions");
        std::set<std::string> expected = kOnlyTargets;
        expected.insert({"OTHER.DAT", "OTHER.SET"});
        expected.insert(c.survivors.begin(), c.survivors.end());
        EXPECT_EQ(Listing(), expected);
    }
}

// A temporary that is not an ordinary file is never put in place, nor an intent that is not
// one removed.
TEST_F(ReplaceFilesTest, LinksAndDirectoriesAreNeitherCarriedOutNorRemoved) {
    WriteOld();
    WriteFileBytes(dir / "OTHER.DAT", "other data");
    std::filesystem::create_symlink(dir / "OTHER.DAT", dir / "BOOKS.DAT.~lnk123");
    WriteFileBytes(dir / "BOOKS.DAT.~intent", "BOOKS.DAT.~lnk123\tBOOKS.DAT\nend\n");
    std::filesystem::create_directory(dir / "BOOKS.SET.~intent");
    FinishInterruptedReplace(dir.path(), "BOOKS");
    EXPECT_EQ(State(), "old");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "BOOKS.DAT"));
    std::set<std::string> expected = kOnlyTargets;
    expected.insert({"OTHER.DAT", "BOOKS.DAT.~lnk123", "BOOKS.SET.~intent"});
    EXPECT_EQ(Listing(), expected);
}

TEST_F(ReplaceFilesTest, ATemporaryIsNeverALeftover) {
    const std::string target = dir / "BOOKS.DAT";
    const std::string a = CreateTempBeside(target), b = CreateTempBeside(target);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(ReadFileBytes(a), "");
    EXPECT_EQ(DirectoryPart(a), dir.path());
}

}  // namespace
