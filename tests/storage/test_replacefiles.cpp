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

TEST_F(ReplaceFilesTest, FailedAtEveryPointIsToldAndLeavesOldOrNew) {
    const long points = ChecksOfAWholeRun();
    for (long k = 1; k <= points; ++k) {
        WriteOld();
        msgs.Clear();
        ArmFault(k, FaultAction::Fail, ENOSPC);
        const bool ok = Replace();
        DisarmFaults();
        if (!ok) {
            EXPECT_FALSE(msgs.shown.empty()) << "point " << k;
        }
        FinishInterruptedReplace(dir.path(), "BOOKS");
        const std::string state = State();
        if (ok) {
            EXPECT_EQ(state, "new") << "point " << k;
        }
        EXPECT_TRUE(state == "old" || state == "new") << "point " << k << ": " << state;
        EXPECT_EQ(Listing(), kOnlyTargets) << "point " << k;
    }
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

TEST_F(ReplaceFilesTest, ATemporaryIsNeverALeftover) {
    const std::string target = dir / "BOOKS.DAT";
    const std::string a = CreateTempBeside(target), b = CreateTempBeside(target);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(ReadFileBytes(a), "");
    EXPECT_EQ(DirectoryPart(a), dir.path());
}

}  // namespace
