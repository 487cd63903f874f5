// Help > Contents with and without a help file and a viewer for it.
#include <gtest/gtest.h>

#include "mainwindow/help.h"
#include "platform/scripted_helpviewer.h"
#include "support/testkit.h"

using HelpTest = ZelTest;

// Each case leaves at most one help file in the program directory. It then checks two things: the
// path the scripted viewer was asked to show, and that either no message or exactly one "Help is
// not available" message appears.
TEST_F(HelpTest, ContentsTellsOnceWhenHelpIsNotAvailable) {
    struct Case {
        const char* file;  // written into the program directory; nullptr = none
        bool viewerOpens;
        const char* message;  // after the path; nullptr = no message
    } cases[] = {
        {"ZELHELP.HLP", true, nullptr},
        {"zelhelp.hlp", true, nullptr},
        {"ZELHELP.HLP", false, "no program"},
        {nullptr, true, "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "no file") + (c.viewerOpens ? ", viewer" : ", no viewer"));
        // Both spellings are removed first, so a file left by the previous case cannot be found by
        // the next one.
        std::filesystem::remove(dir / "ZELHELP.HLP");
        std::filesystem::remove(dir / "zelhelp.hlp");
        if (c.file) WriteFileBytes(dir / c.file, "help");
        msgs.Clear();
        ScriptedHelpViewer help;
        help.opens = c.viewerOpens;
        ShowHelpContents();
        // The lowercase case shows the file is found under its own spelling, and the viewer gets
        // that exact path.
        EXPECT_EQ(help.shown, c.file ? std::vector<std::string>{dir / c.file} : std::vector<std::string>{});
        if (!c.message) {
            EXPECT_TRUE(msgs.Texts().empty());
            continue;
        }
        ASSERT_EQ(msgs.Texts().size(), 1u);
        const std::string text = msgs.Texts()[0];
        EXPECT_EQ(text.rfind("Help is not available", 0), 0u) << text;
        // Even when no file exists, the message names the uppercase path, followed by the case's
        // reason.
        EXPECT_NE(text.find(dir / "ZELHELP.HLP"), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}
