// The conversion between stored Windows-1252 bytes and screen text.
#include <gtest/gtest.h>

#include <set>

#include "platform/qt_text.h"
#include "storage/text1252.h"

namespace {

// Every byte value has a character of its own and comes back from it unchanged, through
// the screen's strings and through UTF-8; the five bytes the code page leaves undefined
// stand for the control characters of the same number.
TEST(ScreenText, EveryByteComesBackUnchanged) {
    const std::set<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    std::set<char32_t> characters;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const Text byte(1, static_cast<char>(b));
        const char32_t cp = UnicodeOf1252(static_cast<unsigned char>(b));
        characters.insert(cp);
        if (undefined.count(b) || b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(cp, static_cast<char32_t>(b));
        }
        EXPECT_EQ(AnsiOfUnicode(cp), b);
        const QString shown = ToQt(byte);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].unicode(), cp);
        EXPECT_TRUE(FitsAnsi(shown));
        EXPECT_EQ(FromQt(shown), byte);
        bool lossless = false;
        EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(byte), &lossless), byte);
        EXPECT_TRUE(lossless);
    }
    EXPECT_EQ(characters.size(), 256u);
    EXPECT_EQ(ToQt("\x80\x81\x9F"), QString::fromUtf16(u"\u20AC\u0081\u0178"));
}

// Characters the code page cannot hold do not fit, and become '?'.
TEST(ScreenText, CharactersWithoutAByteBecomeQuestionMarks) {
    for (char16_t c : {u'\u4E2D', u'\uFFFD', u'\u0100', u'\u2028'}) {
        SCOPED_TRACE(static_cast<int>(c));
        const QString s = QString("a") + QChar(c) + "b";
        EXPECT_FALSE(FitsAnsi(s));
        EXPECT_EQ(FromQt(s), "a?b");
        EXPECT_EQ(AnsiOfUnicode(c), -1);
    }
}

}  // namespace
