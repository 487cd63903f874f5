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

// A one-line box keeps each line break (CR LF, CR or LF) and each tab as one blank.
TEST(ScreenText, LineBreaksAndTabsBecomeOneBlankEach) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc\ndef\tghi", "abc def ghi"},
        {"a\r\nb", "a b"},
        {"a\rb", "a b"},
        {"a\n\rb", "a  b"},  // LF CR: two breaks
        {"a\r\n\r\nb", "a  b"},
        {"\r\n", " "},
        {"end\r", "end "},
        {"\t\t", "  "},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& [pasted, kept] : cases) {
        SCOPED_TRACE(pasted);
        const QString in = QString::fromLatin1(pasted);
        EXPECT_EQ(OneLineText(in), QString::fromLatin1(kept));
        EXPECT_EQ(HasBreaksOrTabs(in), in != QString::fromLatin1(kept));
    }
}

// A digit box takes one number pasted with blanks, tabs and line breaks around it, and
// nothing else: digits set apart, other characters next to the digits (the characters on
// either side of '0' to '9' among them), no digit at all.
TEST(ScreenText, PastedTextGivesOneNumberOrNothing) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"0", u"0"},
        {u"9", u"9"},
        {u"0123456789", u"0123456789"},
        {u"5\r\n", u"5"},
        {u" \t42\n ", u"42"},
        {u"\r\n\r\n7\r\n", u"7"},
        {u"3 4 5", nullptr},
        {u"1\t2", nullptr},
        {u"1\r\n2", nullptr},
        {u"/", nullptr},
        {u":", nullptr},
        {u"12a", nullptr},
        {u"-5", nullptr},
        {u"\u00A05", nullptr},  // a no-break space is not a blank here
        {u"\u0663", nullptr},   // a digit of another script
        {u" \t\r\n", nullptr},
        {u"", nullptr},
    };
    for (const auto& [pasted, number] : cases) {
        const QString in = QString::fromUtf16(pasted);
        SCOPED_TRACE(in.toUtf8().toPercentEncoding().toStdString());
        const std::optional<QString> got = PastedDigits(in);
        ASSERT_EQ(got.has_value(), number != nullptr);
        if (number) {
            EXPECT_EQ(*got, QString::fromUtf16(number));
        }
    }
}

}  // namespace
