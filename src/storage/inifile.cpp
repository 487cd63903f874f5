/*
 * Gives profile-file access by reading the whole file into lines that each keep their own line
 * ending, then finding a section and key with FindKey. Every call reads the file again, so nothing
 * is cached between calls. A write edits the line list, writes it to path + ".new" and renames
 * that over the original. If writing or renaming fails, the temporary file is removed and the
 * original stays as it was.
 */
#include "storage/inifile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Keeping the ending apart from the text lets a rewrite reproduce "\r\n", "\n" or no ending on a
// last line exactly as it was.
struct Line {
    std::string text;  // without its line ending
    std::string ending;
};

// Only ASCII A to Z are folded. Bytes above 127 stay as they are, so accented names compare with
// regard to case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Only spaces and tabs count as blanks. A string made only of blanks gives "".
std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Reads the file as lines; nullopt when it is missing, unreadable or too large.
std::optional<std::vector<Line>> ReadLines(const std::string& path) {
    struct stat st;
    // Directories and files over kMaxIniBytes are refused before opening, so a caller falls back
    // to its defaults.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIniBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Line> lines;
    size_t pos = 0;
    // "a\r\nb" gives the line "a" with ending "\r\n" and the line "b" with no ending. A final "\n"
    // adds no empty line, and an empty file gives no lines.
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        Line l;
        if (nl == std::string::npos) {
            l.text = all.substr(pos);
            pos = all.size();
        } else {
            l.text = all.substr(pos, nl - pos);
            l.ending = "\n";
            pos = nl + 1;
        }
        if (!l.text.empty() && l.text.back() == '\r') {
            l.text.pop_back();
            l.ending = "\r" + l.ending;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// "[name]" gives the section name; anything else nullopt.
std::optional<std::string> SectionOf(const std::string& text) {
    std::string t = TrimBlanks(text);
    // "  [ Main ] x" gives "Main", and text after the ']' is ignored. "[abc" with no ']' is not a
    // heading.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return TrimBlanks(t.substr(1, close - 1));
}

// "key=value" gives the key; anything else nullopt.
std::optional<std::string> KeyOf(const std::string& text) {
    // The split is at the first '=', so a value may itself contain '='. A key starting with ';'
    // marks a comment line, so "; a=b" is no key.
    size_t eq = text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string k = TrimBlanks(text.substr(0, eq));
    if (k.empty() || k[0] == ';') return std::nullopt;
    return k;
}

// Index of the key's line within the section, or -1; *sectionEnd gets the index after
// the section's last non-blank line (-1 when the section is missing).
long FindKey(const std::vector<Line>& lines, const std::string& section, const std::string& key, long* sectionEnd) {
    const std::string s = Lower(section), k = Lower(key);
    bool inSection = false;
    *sectionEnd = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto sec = SectionOf(lines[i].text)) {
            // Reaching the next heading ends the search. A later section with the same name is
            // never searched.
            if (inSection) return -1;
            inSection = Lower(*sec) == s;
            if (inSection) *sectionEnd = static_cast<long>(i) + 1;
            continue;
        }
        if (!inSection) continue;
        if (!TrimBlanks(lines[i].text).empty()) *sectionEnd = static_cast<long>(i) + 1;
        if (auto kk = KeyOf(lines[i].text); kk && Lower(*kk) == k) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

std::string IniReadString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback) {
    auto lines = ReadLines(path);
    if (!lines) return fallback;
    long end;
    long i = FindKey(*lines, section, key, &end);
    if (i < 0) return fallback;
    const std::string& t = (*lines)[static_cast<size_t>(i)].text;
    // find('=') cannot fail here, because KeyOf only accepts lines with '='. "Path = C:\x " gives
    // "C:\x".
    return TrimBlanks(t.substr(t.find('=') + 1));
}

int IniReadInt(const std::string& path, const std::string& section, const std::string& key, int fallback) {
    auto lines = ReadLines(path);
    if (!lines) return fallback;
    long end;
    long i = FindKey(*lines, section, key, &end);
    if (i < 0) return fallback;
    const std::string& t = (*lines)[static_cast<size_t>(i)].text;
    std::string v = TrimBlanks(t.substr(t.find('=') + 1));
    size_t p = 0;
    bool negative = false;
    if (p < v.size() && (v[p] == '-' || v[p] == '+')) negative = v[p++] == '-';
    long long n = 0;
    while (p < v.size() && v[p] >= '0' && v[p] <= '9' && n < 100000000) n = n * 10 + (v[p++] - '0');
    if (n > 32767) n = 32767;
    return static_cast<int>(negative ? -n : n);
}

bool IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    std::vector<Line> lines;
    struct stat st;
    // A missing file starts as an empty list and is created. An existing file that cannot be read
    // is left alone.
    if (::stat(path.c_str(), &st) == 0) {
        auto read = ReadLines(path);
        if (!read) return false;  // too large or unreadable: leave it alone
        lines = std::move(*read);
    }
    // New lines use the ending of the first line that has one, so a "\r\n" file stays "\r\n". A
    // file with no endings uses "\n".
    std::string eol = "\n";
    for (const Line& l : lines)
        if (!l.ending.empty()) { eol = l.ending; break; }

    long end;
    long i = FindKey(lines, section, key, &end);
    if (i >= 0) {
        // The line is rebuilt from the caller's key, so the key's old spelling and any spacing
        // around '=' are lost; the line's own ending stays.
        lines[static_cast<size_t>(i)].text = key + "=" + value;
    } else if (end >= 0) {
        lines.insert(lines.begin() + end, Line{key + "=" + value, eol});
    } else {
        // The old last line gets an ending before the new section is appended, so the heading does
        // not join it.
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
        lines.push_back(Line{"[" + section + "]", eol});
        lines.push_back(Line{key + "=" + value, eol});
    }
    // Every line but a last one without an ending keeps its own; inserted lines need one.
    for (size_t n = 0; n + 1 < lines.size(); ++n)
        if (lines[n].ending.empty()) lines[n].ending = eol;

    // An existing file of this name is truncated and overwritten.
    std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const Line& l : lines) out << l.text << l.ending;
        out.flush();
        // The flush makes a write failure show in the stream state before the file is closed.
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    // On POSIX systems the rename replaces the target in one step, so readers see either the old
    // file or the new one.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}
