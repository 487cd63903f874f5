/*
 * Converts between Windows-1252 bytes and QString one character at a time through the text1252
 * tables, and cleans pasted text for one-line and digits-only boxes.
 */
#include "platform/qt_text.h"

#include "storage/text1252.h"

QString ToQt(const Text& text) {
    QString s;
    s.reserve(static_cast<qsizetype>(text.size()));
    // Each byte maps to a single UTF-16 unit, so the string has as many characters as the text has
    // bytes.
    for (unsigned char c : text) s += QChar(static_cast<char16_t>(UnicodeOf1252(c)));
    return s;
}

Text FromQt(const QString& text) {
    Text out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        int b = AnsiOfUnicode(ch.unicode());
        // AnsiOfUnicode answers a negative value for a character that has no byte.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool FitsAnsi(const QString& text) {
    for (QChar ch : text)
        if (AnsiOfUnicode(ch.unicode()) < 0) return false;
    return true;
}

QString OneLineText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A CR followed directly by LF is stepped past, so the pair becomes one blank, not two.
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += ch == u'\r' || ch == u'\n' || ch == u'\t' ? QChar(u' ') : ch;
    }
    return out;
}

bool HasBreaksOrTabs(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(u'\t');
}

std::optional<QString> PastedDigits(const QString& text) {
    const auto blank = [](QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Empty or all-blank text holds no digit and gives nothing.
    if (begin == end) return std::nullopt;
    for (qsizetype i = begin; i < end; ++i)
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    return text.mid(begin, end - begin);
}
