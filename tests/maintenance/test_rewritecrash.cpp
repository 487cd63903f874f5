// The whole-catalog rewrites stopped at every write, sync, rename and removal they make:
// killed there (a crash), the catalog opens as it was before or as it is after, and no
// temporary survives the next open. Made to fail there (a full disk): before the commit
// point the user is told and the old catalog stays; after it the failed step is done again
// at once and the command ends as it does undisturbed. Either way nothing is left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "maintenance/changeformat.h"
#include "maintenance/copyentries.h"
#include "maintenance/purge.h"
#include "rewritekit.h"
#include "storage/faultpoints.h"
#include "storage/ndx.h"

namespace {

const std::vector<FieldSpec> kFields = {{"Title", 6, kKeyField}, {"Note", 4}, {"Code", 5, kKeySumField}};
const std::vector<int> kIndexedFields = {0, 1, 2};  // the key fields, and one a command makes one

void MakeCat(const std::string& dir) {
    std::vector<KitEntry> entries;
    const char* titles[] = {"pear", "apple", "fig", "kiwi", "date", "lime", "plum"};
    for (int i = 0; i < 7; ++i)
        entries.push_back({{titles[i], "n" + std::to_string(i), "c" + std::to_string(7 - i)},
                           i % 3 == 1 ? kDeletedEntry : kActiveEntry, i, i + 1, i * 2});
    MakeKitCatalog(dir, "CAT", kFields, entries);
    CatalogSettings s = NewCatalogSettings();
    s.Sorted = 1;
    const std::string saved = gCatalogDir;
    gCatalogDir = dir;
    WriteCatalogSettings("CAT", s);
    gCatalogDir = saved;
}

// Copy Entries of SRC into CAT, field by field.
bool CopySrcIntoCat(TextScreen& screen, ScriptedMessages&) {
    gCopySource = "SRC";
    gCopyDest = "CAT";
    CopyRows rows;
    ResetCopyMap(rows);
    return CopyEntries(screen, {});
}

struct Command {
    const char* what;
    std::function<void(const std::string& dir)> make;
    std::function<bool(TextScreen& screen, ScriptedMessages& msgs)> run;  // in gCatalogDir
    size_t askedFirst;       // messages shown before anything is written
    long afterCommit;        // the last fault points of a run, those after the commit point
    const char* oldSorted;   // the "Sorted" panel a run that keeps the old catalog leaves
    const char* ops;         // the kinds of its fault points in order (see RecordedFaultOps)
};

const Command kCommands[] = {
    {"purge", MakeCat,
     [](TextScreen& screen, ScriptedMessages& msgs) {
         if (!OpenAsCurrent("CAT")) return false;
         msgs.Answer(MsgAnswer::Yes);
         return EliminateDeleted(screen, {});
     },
     1, 6, "SORTED",  // four files: four renames, the directory's sync, the intent's removal
     // data file (entries, header), definition file (copy, two settings writes); four
     // syncs; the intent; the directory; four renames; the directory; the intent's removal
     "WW" "WWW" "SSSS" "WSR" "S" "RRRR" "S" "D"},
    {"copy", [](const std::string& dir) {
         MakeCat(dir);
         MakeKitCatalog(dir, "SRC", {{"A", 3}, {"B", 8}}, {{{"abc", "longtext"}}, {{"def", "x"}}, {{"ghi", ""}}});
     },
     CopySrcIntoCat,
     0, 6, "",  // four files: the data file, two indexes, the definition file marked unsorted
     // data file (the old bytes, the copies, the header), definition file (copy, Sorted)
     "WWW" "WW" "SSSS" "WSR" "S" "RRRR" "S" "D"},
    {"copy of a few", [](const std::string& dir) {
         MakeCat(dir);
         MakeKitCatalog(dir, "SRC", {{"A", 3}}, {{{"abc"}}});
     },
     CopySrcIntoCat,
     0, 6, "",  // the same four files; the indexes are the old ones with the copy's keys added
     // data file, the two old indexes copied, definition file
     "WWW" "W" "W" "WW" "SSSS" "WSR" "S" "RRRR" "S" "D"},
    {"change format", MakeCat,
     [](TextScreen&, ScriptedMessages&) {
         FieldDefs defs;
         CatalogHeader h;
         LoadCatalogDefinition(gCatalogDir, "CAT", defs, h);
         h.FieldLength[0] = 3;
         h.FieldLength[1] = 9;
         defs[1].Name = "Longer";
         return ChangeCatalogFormat(gCatalogDir, "CAT", defs, h, false);
     },
     1, 6, "",  // four files: the key field cut short, so both indexes are built anew
     // data file (header, entries), definition file (copy, definitions, end marker)
     "WW" "WWW" "SSSS" "WSR" "S" "RRRR" "S" "D"},
    {"change format, a field made key", MakeCat,
     [](TextScreen&, ScriptedMessages&) {
         FieldDefs defs;
         CatalogHeader h;
         LoadCatalogDefinition(gCatalogDir, "CAT", defs, h);
         defs[1].Type = kKeyField;
         return ChangeCatalogFormat(gCatalogDir, "CAT", defs, h, false);
     },
     0, 4, "",  // two files: the definition file and the new key field's index
     "WWW" "SS" "WSR" "S" "RR" "S" "D"},
};

class RewriteCrashTest : public ZelTest {
protected:
    // A fresh directory for one run, with the command's catalogs and nothing open.
    std::string Fresh(const Command& c, const std::string& label) {
        CloseAllFiles();
        InitIndexes();
        gDataFile = 0;
        gCatalogName.clear();
        const std::string sub = dir / label;
        std::filesystem::create_directory(sub);
        c.make(sub);
        gCatalogDir = sub;
        return sub;
    }
    // The command run once without a fault: the catalog before and after, and the number
    // of fault points the run passes.
    struct Reference {
        CatalogSnapshot before, after;
        long points = 0;
        std::vector<std::string> messages;
        std::map<std::string, std::string> panels;
    };
    Reference RunUndisturbed(const Command& c) {
        Reference r;
        const std::string ref = Fresh(c, std::string(c.what) + " ref");
        r.before = TakeSnapshot(ref, "CAT", kIndexedFields);
        DisarmFaults();
        msgs.Clear();
        screen.panels.clear();
        EXPECT_TRUE(c.run(screen, msgs));
        r.points = FaultChecksPassed();
        r.messages = msgs.Texts();
        r.panels = screen.panels;
        CloseAllFiles();
        r.after = TakeSnapshot(ref, "CAT", kIndexedFields);
        return r;
    }
    TextScreen screen;
};

// Each command's writes, syncs, renames and removals in their order: the new files written,
// each synced, the intent written, synced and renamed, the directory synced (the commit
// point), the files renamed into place, the directory synced again, the intent removed.
// A sync left out shows here, where a kill cannot show it.
TEST_F(RewriteCrashTest, EachCommandSyncsItsNewFilesBeforeTheCommitAndTheDirectoryAfter) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.what);
        Fresh(c, std::string(c.what) + " ops");
        DisarmFaults();
        RecordFaultOps(true);
        EXPECT_TRUE(c.run(screen, msgs));
        EXPECT_EQ(RecordedFaultOps(), c.ops);
        RecordFaultOps(false);
    }
}

TEST_F(RewriteCrashTest, KilledAtEveryPointLeavesTheOldOrTheNewCatalog) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.what);
        const Reference r = RunUndisturbed(c);
        const CatalogSnapshot& before = r.before;
        const CatalogSnapshot& after = r.after;
        const long points = r.points;
        ASSERT_NE(before, after);
        ASSERT_GT(points, 3);
        int olds = 0, news = 0;
        for (long k = 1; k <= points; ++k) {
            SCOPED_TRACE("killed at point " + std::to_string(k));
            const std::string sub = Fresh(c, std::string(c.what) + " kill " + std::to_string(k));
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ArmFault(k, FaultAction::Kill);
                c.run(screen, msgs);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 70);
            const CatalogSnapshot found = TakeSnapshot(sub, "CAT", kIndexedFields);
            EXPECT_TRUE(found == before || found == after);
            olds += found == before;
            news += found == after;
            EXPECT_EQ(LeftoverTemps(sub), std::vector<std::string>{});
        }
        EXPECT_GT(olds, 0);
        EXPECT_GT(news, 0);
    }
}

TEST_F(RewriteCrashTest, AFailureBeforeTheCommitIsToldAndKeepsTheOldCatalogAfterItTheCommandSucceeds) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.what);
        const Reference r = RunUndisturbed(c);
        ASSERT_GT(r.points, c.afterCommit);
        ASSERT_GE(r.messages.size(), c.askedFirst);
        const std::vector<std::string> asked(r.messages.begin(), r.messages.begin() + static_cast<long>(c.askedFirst));
        for (long k = 1; k <= r.points; ++k) {
            const bool committed = k > r.points - c.afterCommit;
            SCOPED_TRACE("failed at point " + std::to_string(k) + (committed ? ", committed" : ""));
            const std::string sub = Fresh(c, std::string(c.what) + " fail " + std::to_string(k));
            msgs.Clear();
            screen.panels.clear();
            ArmFault(k, FaultAction::Fail, ENOSPC);
            const bool ok = c.run(screen, msgs);
            DisarmFaults();
            const std::vector<std::string> texts = msgs.Texts();
            // Left by the command itself, before anything opens the catalog again.
            EXPECT_EQ(LeftoverTemps(sub), std::vector<std::string>{});
            CloseAllFiles();
            InitIndexes();
            const CatalogSnapshot found = TakeSnapshot(sub, "CAT", kIndexedFields);
            if (committed) {
                EXPECT_TRUE(ok);
                EXPECT_EQ(texts, r.messages);
                EXPECT_EQ(screen.panels, r.panels);
                EXPECT_EQ(found, r.after);
            } else {
                EXPECT_FALSE(ok);
                std::vector<std::string> told = asked;  // the failure, once, and no word of success
                told.push_back("The disk is full.");
                EXPECT_EQ(texts, told);
                EXPECT_EQ(screen.Panel(kPanelSorted), c.oldSorted);
                EXPECT_EQ(found, r.before);
            }
        }
    }
}

}  // namespace
