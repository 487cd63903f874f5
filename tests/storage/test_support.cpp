/*
 * Tests the Windows-1252 text helpers: replacing or finding substrings with optional case folding,
 * reading a number out of free text, upper-casing, folded comparison, and conversions to and from
 * UTF-8 and the OEM set.
 */
#include <gtest/gtest.h>

#include "storage/support.h"
#include "storage/text1252.h"

// ReplaceSubstr reports whether anything was replaced. After each match it goes on past the
// inserted text, so "aa" to "a" in "aaaa" gives "aa" and "a" to "aa" cannot loop. An empty find
// string changes nothing and gives false.
TEST(ReplaceSubstr, Cases) {
    struct Case { Text find, repl, text; bool matchCase; Text want; bool replaced; } cases[] = {
        {"a", "aa", "banana", true, "baanaanaa", true},
        {"banana", "", "banana", true, "", true},
        {"AN", "x", "banana", true, "banana", false},
        {"AN", "x", "banana", false, "bxxa", true},
        {"\xC9t\xC9", "summer", "\xE9t\xE9 2026", false, "summer 2026", true},  // accented fold
        {"\xC9t\xC9", "summer", "\xE9t\xE9 2026", true, "\xE9t\xE9 2026", false},
        {"aa", "a", "aaaa", true, "aa", true},  // no rescan of what was put in
        {"", "x", "abc", true, "abc", false},
    };
    for (const auto& c : cases) {
        Text t = c.text;
        EXPECT_EQ(ReplaceSubstr(c.find, c.repl, t, c.matchCase), c.replaced) << c.find << " in " << c.text;
        EXPECT_EQ(t, c.want) << c.find << " in " << c.text;
    }
    // The 100000 one-byte matches grow the text to 200000 bytes.
    Text big(100000, 'a');
    ASSERT_TRUE(ReplaceSubstr("a", "bc", big, true));  // no fixed buffer
    EXPECT_EQ(big.size(), 200000u);
}

TEST(IsSubstr, Cases) {
    EXPECT_TRUE(IsSubstr("Love", "I LOVE YOU", false));
    EXPECT_FALSE(IsSubstr("Love", "I LOVE YOU", true));
    EXPECT_TRUE(IsSubstr("\xF6", "M\xD6TLEY", false));
    EXPECT_FALSE(IsSubstr("longer than", "short", false));
}

// Whitespace anywhere is skipped, and reading stops at the first byte that cannot continue the
// number ("1.2.3" gives 1.2). Both E and D start an exponent, and an exponent without digits is
// ignored. Text not starting with a digit, '.' or sign gives 0.
TEST(TextValue, Rule) {
    struct Case { Text text; double want; } cases[] = {
        {"12.50", 12.5}, {"  1 2 3", 123}, {"-4.5xyz", -4.5}, {"+7", 7}, {"1E3", 1000},
        {"2.5D-1", 0.25}, {"1e", 1}, {"\t3\n4", 34}, {".5", 0.5}, {"-.5", -0.5}, {"1.2.3", 1.2},
        {"abc", 0}, {"", 0}, {"E5", 0}, {"-", 0}, {"$5", 0}, {"1E+2x", 100},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextValue(c.text), c.want) << c.text;
    EXPECT_GT(TextValue("1E999"), 1e300);
    EXPECT_EQ(TextValue("1E-999"), 0.0);
}

// Upper-casing and folding cover bytes above 0x7F too. CompareFolded1252 gives 1 when the first
// text sorts after the second; here 'L' is past ' ' at index 4. A UTF-8 character with no 1252
// byte becomes '?' and clears lossless.
TEST(Text1252, FoldAndConversions) {
    EXPECT_EQ(UpperCase1252("abc\xE9\x9A\xFF"), "ABC\xC9\x8A\x9F");
    EXPECT_EQ(CompareFolded1252("lovely", "LOVE ME"), 1);
    EXPECT_EQ(CompareFolded1252("abc", "ABC"), 0);
    EXPECT_EQ(Utf8FromAnsi("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    bool lossless = true;
    EXPECT_EQ(AnsiFromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD", &lossless), "Caf\xE9 \x80 ?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(OemToAnsi(AnsiToOem("\xE9\xE8\xFC\xC7")), "\xE9\xE8\xFC\xC7");
}
