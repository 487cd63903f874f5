/*
 * Tests the prompt key filters as plain functions: a name takes only letters, digits and Backspace
 * unless its tag is "1", and a number takes only digits and Backspace; pasted text is judged by
 * the same rules.
 */
#include <gtest/gtest.h>

#include "dialogs/promptkeys.h"

TEST(PromptKeys, NameFilterLetsLettersDigitsAndBackspaceThrough) {
    struct Case {
        int key;
        bool filtered;  // passes with tag "0"
    } cases[] = {
        {'A', true}, {'z', true}, {'0', true},  {'9', true},  {kKeyBackspace, true}, {' ', false},
        {'-', false}, {'.', false}, {'_', false}, {'/', false}, {0xE9, false} /* e acute */, {0xC4, false},
    };
    // Tag "0" and the empty tag filter alike, while tag "1" lets every key through, even space and
    // accented letters.
    for (const Case& c : cases) {
        EXPECT_EQ(NameKeyPasses("0", c.key), c.filtered) << c.key;
        EXPECT_EQ(NameKeyPasses("", c.key), c.filtered) << c.key;
        EXPECT_TRUE(NameKeyPasses("1", c.key)) << c.key;
    }
}

TEST(PromptKeys, NumberFilterLetsDigitsAndBackspaceThrough) {
    for (int k : {int('0'), int('5'), int('9'), kKeyBackspace}) EXPECT_TRUE(NumberKeyPasses(k)) << k;
    for (int k : {int('a'), int('Z'), int('-'), int('+'), int('.'), int(' '), 0xB2 /* superscript two */}) EXPECT_FALSE(NumberKeyPasses(k)) << k;
}

TEST(PromptKeys, PastedTextObeysTheSameRules) {
    EXPECT_TRUE(NameTextPasses("0", "SONGS2"));
    EXPECT_FALSE(NameTextPasses("0", "MY SONGS"));
    // A backspace character inside pasted text is refused, though a typed Backspace key passes.
    EXPECT_FALSE(NameTextPasses("0", "a\bb"));
    EXPECT_TRUE(NameTextPasses("1", "my songs.txt"));
    EXPECT_TRUE(NumberTextPasses("0123456789"));
    EXPECT_TRUE(NumberTextPasses(""));
    EXPECT_FALSE(NumberTextPasses("12a"));
    // A sign is refused, so a negative number cannot be pasted.
    EXPECT_FALSE(NumberTextPasses("-1"));
}
