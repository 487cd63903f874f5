// Printed output read back for the form tests: lists printed through the report engine
// or written to ASCII files, and the text of PDF files by sheet (pdftotext, from
// poppler-utils).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/scripted_prompts.h"
#include "reports/reportengine.h"
#include "reports/reportsinks.h"
#include "reports/scripted_reportdialogs.h"
#include "search/resultsink.h"
#include "storage/catalog.h"
#include "storage/globals.h"

inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

inline std::vector<std::string> LineWords(const QString& line) { return Words(line.toStdString()); }

// The text of each sheet of a PDF as pdftotext lays it out (it ends every sheet with a
// form feed).
inline QStringList SheetTexts(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(-1);
    QStringList sheets = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    sheets.removeLast();  // what follows the last form feed
    return sheets;
}

// Lists the entries of the open catalog to the printer under that title, the first
// `entries` of them at most: the count.
inline int32_t PrintAll(const char* title, int32_t entries = INT32_MAX) {
    RegisterPrinterSink();
    gReportDest = kDestPrinter;
    ScriptedReportDialogs dialogs;
    dialogs.Title(Text(title));
    auto sink = MakeResultSink(kDestPrinter);
    int32_t n = 0;
    return RunList(*sink, [&](int32_t& number, Entry& e) {
        if (n >= std::min(gHeader.EntryCount, entries)) return false;
        number = ++n;
        return ReadEntry(e, gHeader, number, gDataFile);
    });
}

// Lists the entries of the open catalog to the ASCII file NAME.TXT, the first `entries`
// of them at most: the file's lines (without their ends), or none when it failed.
inline std::vector<std::string> ListToAscii(const char* name, int32_t entries = INT32_MAX) {
    RegisterAsciiSink();
    gReportDest = kDestAscii;
    const std::string path = AsciiListPath(Text(name));
    std::remove(path.c_str());
    ScriptedPrompts prompts;
    prompts.Answer(Text(name));
    auto sink = MakeResultSink(kDestAscii);
    int32_t n = 0;
    const int32_t listed = RunList(*sink, [&](int32_t& number, Entry& e) {
        if (n >= std::min(gHeader.EntryCount, entries)) return false;
        number = ++n;
        return ReadEntry(e, gHeader, number, gDataFile);
    });
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; listed >= 0 && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The fonts a PDF file uses, as pdffonts names them, without the prefix of a subset
// ("ABCDEF+").
inline QStringList PdfFontNames(const QString& pdf) {
    QProcess fonts;
    fonts.start("pdffonts", {pdf});
    fonts.waitForFinished(-1);
    QStringList names;
    bool table = false;
    for (const QString& line : QString::fromLocal8Bit(fonts.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("---")) {
            table = true;
        } else if (table && !line.trimmed().isEmpty()) {
            const QString name = line.section(' ', 0, 0);
            names << name.mid(name.indexOf('+') + 1);
        }
    }
    return names;
}
