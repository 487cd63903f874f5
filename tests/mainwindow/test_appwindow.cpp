/*
 * Tests for the rule that matches window titles of a running copy and for FindAppWindow's choice
 * among titles. A last test checks that the application object keeps number formatting on the C
 * locale while other categories follow the environment.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "dbase/exprcompile.h"
#include "mainwindow/appwindow.h"
#include "platform/qt_application.h"
#include "support/testkit.h"

// A match needs the product name as a prefix in any case, plus at least one more character. The
// bare name, a shorter name, an empty title and a name that does not start the title all fail.
TEST(TitleRule, MarksOnlyLongerTitlesWithTheProductPrefixInAnyCase) {
    struct Case {
        std::string title;
        bool marks;
    } cases[] = {
        {"ZELNORA - WIN'95 v3.15a", true},
        {"zelnora - win'95 v3.15a", true},
        {"Zelnora notes", true},     // a title rule can be fooled; the lock decides instead
        {"ZELNORA", false},          // the product name alone is not enough
        {"ZELNOR", false},
        {"", false},
        {"My ZELNORA", false},
        {"ZELNORAX", true},
        {std::string(300, 'x'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleMarksRunningCopy(c.title, kProductName), c.marks) << c.title;
    EXPECT_TRUE(TitleMarksRunningCopy(kMainCaption, kProductName));
}

TEST(TitleRule, ReadsAtMost255CharactersOfATitle) {
    const std::string prefix(255, 'A');
    EXPECT_FALSE(TitleMarksRunningCopy(prefix + "A long tail", prefix));
}

// The result is one-based, with 0 for no match. "zelnora - 1" wins at position 2, before the later
// match.
TEST(FindAppWindow, AnswersTheFirstMatchInWindowOrder) {
    EXPECT_EQ(FindAppWindow({}, kProductName), 0u);
    EXPECT_EQ(FindAppWindow({"Terminal", "ZELNORA", "Files"}, kProductName), 0u);
    EXPECT_EQ(FindAppWindow({"Terminal", "zelnora - 1", "ZELNORA - 2"}, kProductName), 2u);
}

TEST(ApplicationObject, LeavesNumberTextsOnThePointUnderADecimalCommaLocale) {
    // Inside the application, LC_TIME follows the decimal-comma locale but LC_NUMERIC stays "C".
    // So printf prints 1234.50 and NumberText(0.5) gives ".5". The environment and locale are
    // restored afterwards.
    setenv("LC_ALL", DecimalCommaNumbers::kLocale, 1);
    int argc = 1;
    char name[] = "zel";
    char* argv[] = {name, nullptr};
    {
        ZelApplication app(argc, argv);
        // The user's locale is in effect for everything else (it is missing otherwise).
        EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), DecimalCommaNumbers::kLocale);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.2f", 1234.5);
        EXPECT_STREQ(printed, "1234.50");
        EXPECT_EQ(NumberText(0.5), ".5");
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}
