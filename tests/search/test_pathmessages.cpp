// Paths in message texts: the file system spells a path in UTF-8, a message box shows
// Windows-1252 texts, so a folder named "Café" must reach the box as the byte 0xE9 and
// never as the two UTF-8 bytes of "é".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "dbase/dbfexport.h"
#include "dbase/dbfimport.h"
#include "dbase/dbftest.h"
#include "dialogs/scripted_prompts.h"
#include "mainwindow/help.h"
#include "platform/scripted_helpviewer.h"
#include "reports/reportengine.h"
#include "reports/reportsinks.h"
#include "songsfixture.h"

namespace {

class PathMessageTest : public SearchTest {
protected:
    PathMessageTest() {
        std::filesystem::create_directory(folder);
        gProgramDir = folder;  // where output files and the help file are looked for
        RegisterAsciiSink();
        RegisterDbfSink();
        UseTitleLayout();
    }

    // The folder as the file system names it, and as a message shows it.
    const std::string folder = dir / "Caf\xC3\xA9";
    const std::string shown = dir.path() + "/Caf\xE9";  // the temp folder's own path is ASCII
    ScriptedPrompts prompts;
};

TEST_F(PathMessageTest, PathsReachTheMessagesInWindows1252) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string expected;  // the message text, or its part from the path on
    };
    const Case cases[] = {
        {"dBase import, a file that cannot be opened",
         [&] { ImportDbf3(folder + "/NONE.DBF", "IMPA", folder); }, "When Opening DBaseIII File: " + shown + "/NONE.DBF"},
        {"dBase import, a date that cannot be converted",
         [&] {
             WriteFileBytes(folder + "/IN.DBF", DbfBytes({{"BORN", 'D', 8}}, {" 19591340"}));
             ImportDbf3(folder + "/IN.DBF", "IMPB", folder);
             EXPECT_TRUE(FileExists(folder + "/IMPB.DAT"));  // the files themselves keep their UTF-8 path
         },
         " When Reading DBaseIII File: " + shown + "/IN.DBF"},
        {"dBase export, a field name dBase refuses",
         [&] {
             const Text kept = gFieldDefs[0].Name;
             gFieldDefs[0].Name = "1st line";
             int16_t handle = 0, count = 0;
             CreateExportDbf(folder + "/OUT.DBF", handle, count);
             gFieldDefs[0].Name = kept;
             EXPECT_EQ(handle, -1);
         },
         "When Creating DBaseIII File: " + shown + "/OUT.DBF"},
        {"dBase destination, the count of entries written",
         [&] {
             prompts.Answer(Text("OUT"));
             gReportDest = kDestDbase;
             RunSearch(screen);
             EXPECT_TRUE(FileExists(folder + "/OUT.DBF"));
         },
         "Wrote 2 entries to DBASE III file: " + shown + "/OUT.DBF"},
        {"ASCII file destination, the count of entries written",
         [&] {
             prompts.Answer(Text("HITS"));
             gReportDest = kDestAscii;
             RunSearch(screen);
             EXPECT_TRUE(FileExists(folder + "/HITS.TXT"));
         },
         "Wrote 2 entries to ASCII file: " + shown + "/HITS.TXT"},
        {"the question before an output file is replaced",
         [&] {
             prompts.Answer(Text("HITS"));
             Text name;
             AskAsciiFileName(name);
         },
         "ASCII File: " + shown + "/HITS.TXT already exists, OVERWRITE?"},
        {"the help file missing",
         [&] {
             ScriptedHelpViewer help;
             ShowHelpContents();
         },
         "Help is not available: the help file " + shown + "/ZELHELP.HLP is missing."},
    };
    Criteria({{0, "Lo"}});
    gSearchMode = kSearchAlpha;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        c.run();
        const std::vector<std::string> texts = msgs.Texts();
        const bool found = std::any_of(texts.begin(), texts.end(),
                                       [&](const std::string& t) { return t.find(c.expected) != std::string::npos; });
        EXPECT_TRUE(found) << ::testing::PrintToString(texts);
        for (const std::string& t : texts) EXPECT_EQ(t.find("\xC3\xA9"), std::string::npos) << t;
    }
}

}  // namespace
