// Search results sent to a dBase III file: the file holds the entries output and replaces
// an older one only when whole; a run that found nothing or failed leaves the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "catalogkit.h"
#include "dbase/dbfengine.h"
#include "dbase/dbfexport.h"
#include "dialogs/scripted_prompts.h"
#include "entry/mainstate.h"
#include "entry/textscreen.h"
#include "platform/scripted_hourglass.h"
#include "platform/scripted_progress.h"
#include "recordingsink.h"
#include "search/listcommands.h"
#include "search/runsearch.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "testkit.h"

namespace {

// Each test starts from catalog SONGS: a 20-wide Title, a 6-wide Minutes sum field, three songs
// and then 400 "Filler" entries. RunSearch sends its output to the dBase III destination with a
// sequential search on field 0. ClearResultSinks runs before RegisterDbfSink, so kDestDbase
// reaches the real dBase sink and not one left by an earlier test. The destructor clears the sinks
// again.
class DbfDestinationTest : public ZelTest {
protected:
    DbfDestinationTest() {
        mSearchIndex = -1;
        ClearResultSinks();
        RegisterDbfSink();
        std::vector<std::vector<std::string>> entries = {{"Mellow", "2.5"}, {"Lovely", "1"}, {"Love Me", "x"}};
        // The filler makes a search that takes every entry write well over the 2000-byte file-size
        // cap set by the failed-write test.
        for (int i = 0; i < 400; ++i) entries.push_back({"Filler", "0"});
        MakeTestCatalog(dir.path(), "SONGS", {{"Title", 20}, {"Minutes", 6, kSumField}}, entries);
        gCatalogName = "SONGS";
        gDataFile = OpenCatalog(dir.path(), "SONGS");
        EXPECT_GT(gDataFile, 0);
        ReadCatalogSettings("SONGS", gSettings);
        gReportDest = kDestDbase;
        gSearchMode = kSearchSequential;
        gKeyField = 0;
        // Only one criteria line counts, and Search fills it in before every run.
        gSearchCriteriaCount = 1;
    }
    ~DbfDestinationTest() override { ClearResultSinks(); }

    // The queued prompt answer "OUT" names the output file, and the first test finds it as OUT.DBF
    // in the test directory.
    void Search(const Text& text) {
        gSearchCriteria[0] = {0, text};
        prompts.Answer(Text("OUT"));
        RunSearch(screen);
    }
    // Reads the output back through the dBase engine and returns each record's Title. Byte 0 of a
    // dBase III record is its deletion flag, so the Title is bytes 1 to 20. A file that does not
    // open as dBase, such as one still holding "old", gives an empty list.
    std::vector<std::string> Titles(const std::string& path) {
        std::vector<std::string> titles;
        std::string name = path;
        int16_t h = 0, st = 0, type = 3;
        DbfOpen(h, st, name, type, kDbfHeaderInMemory | kDbfReadOnly);
        if (st != 0) return titles;
        for (;;) {
            int32_t n = 0;
            Text rec;
            // A nonzero status from the read ends the loop, whether the records ran out or the
            // read failed.
            DbfReadRecord(h, st, n, rec);
            if (st != 0) break;
            titles.push_back(RTrimmed(rec.substr(1, 20)));
        }
        DbfClose(h, st, 0);
        return titles;
    }
    // When s is all spaces, find_last_not_of returns npos and npos + 1 wraps to 0, so erase(0)
    // leaves an empty string.
    static std::string RTrimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
    // The sink works through files whose names contain ".~". A whole run, a cancelled run or a
    // failed run must leave none of them behind.
    bool NoTemporaries() const {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".~") != std::string::npos) return false;
        return true;
    }

    TextScreen screen;
    ScriptedHourglass hourglass;
    ScriptedProgress progress;
    ScriptedPrompts prompts;
};

// "Lo" picks Mellow, Lovely and Love Me, in file order. The message total 3.50 is 2.5 + 1, with
// Love Me's "x" adding nothing.
TEST_F(DbfDestinationTest, TheFileHoldsTheEntriesOutputAndTheMessageTheirTotals) {
    Search("Lo");
    const std::string path = dir / "OUT.DBF";
    EXPECT_EQ(Titles(path), (std::vector<std::string>{"Mellow", "Lovely", "Love Me"}));
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(msgs.Texts()[0].rfind("Wrote 3 entries to DBASE III file: " + path, 0), 0u) << msgs.Texts()[0];
    EXPECT_NE(msgs.Texts()[0].find("3.50"), std::string::npos) << msgs.Texts()[0];
    EXPECT_EQ(gDbfLastRecord, 3);
    EXPECT_TRUE(screen.windowEnabled);
    EXPECT_TRUE(NoTemporaries());
}

// No prompt answer is queued, so the first run's file-name prompt is cancelled and nothing is
// written. The sink is then driven by hand: it is prepared with the overwrite answered Yes and
// then closed empty, and the old bytes must still stand.
TEST_F(DbfDestinationTest, ACancelledPromptOrAnEmptyEndLeavesTheOldFile) {
    const std::string path = dir / "OUT.DBF";
    WriteFileBytes(path, "old");
    gSearchCriteria[0] = {0, "Lo"};
    RunSearch(screen);  // the prompt is cancelled
    EXPECT_EQ(ReadFileBytes(path), "old");
    msgs.Answer(MsgAnswer::Yes);  // overwrite
    prompts.Answer(Text("OUT"));
    auto sink = MakeResultSink(kDestDbase);
    ASSERT_TRUE(sink->Prepare());
    sink->CloseEmpty();
    sink.reset();
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_TRUE(NoTemporaries());
}

// The process's file-size limit is capped at 2000 bytes. SIGXFSZ is ignored, so a write past the
// cap fails with an error and does not end the process.
TEST_F(DbfDestinationTest, AFailedWriteEndsTheRunWithOneMessageAndTheOldFile) {
    const std::string path = dir / "OUT.DBF";
    WriteFileBytes(path, "old");
    msgs.Answer(MsgAnswer::Yes);  // overwrite
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old;
    cap.rlim_cur = 2000;
    ::setrlimit(RLIMIT_FSIZE, &cap);
    Search("");  // every entry: more than the limit lets through
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(ReadFileBytes(path), "old");
    ASSERT_EQ(msgs.Texts().size(), 2u);  // the question, then the failure once
    EXPECT_EQ(msgs.Texts()[1].find("Wrote"), std::string::npos);
    EXPECT_TRUE(NoTemporaries());
    EXPECT_TRUE(screen.windowEnabled);
}

// No entry is deleted, so Find Deleted prepares its file, finds nothing and must drop that file in
// favour of the old one.
TEST_F(DbfDestinationTest, FindDeletedWithNothingDeletedDiscardsItsNewFile) {
    const std::string path = dir / "OUT.DBF";
    WriteFileBytes(path, "old");
    msgs.Answer(MsgAnswer::Yes);  // overwrite
    prompts.Answer(Text("OUT"));
    FindDeletedCommand(screen);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(msgs.Texts().back(), "No Deleted Records Found");
    EXPECT_TRUE(NoTemporaries());
    EXPECT_TRUE(screen.windowEnabled);
}

}  // namespace
