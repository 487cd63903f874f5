#include <gtest/gtest.h>

#include "mainwindow/appwindow.h"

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

TEST(FindAppWindow, AnswersTheFirstMatchInWindowOrder) {
    EXPECT_EQ(FindAppWindow({}, kProductName), 0u);
    EXPECT_EQ(FindAppWindow({"Terminal", "ZELNORA", "Files"}, kProductName), 0u);
    EXPECT_EQ(FindAppWindow({"Terminal", "zelnora - 1", "ZELNORA - 2"}, kProductName), 2u);
}
