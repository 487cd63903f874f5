// The report output engine: one catalog entry becomes the lines of the active report
// layout, sent to the printer or to the open ASCII list file, with the page state of the
// current print job (line count, top of page, page number, the remembered first line).
// All state lives in the program-wide variables (storage/globals.h).
//
// ASCII list file NAME.TXT (program directory), written by this module: plain lines in
// Windows-1252, each ended by CR LF, right-trimmed, an empty line written as one blank;
// the heading block once, then per entry the dashed separator, the Lock Top Line blank
// line and the entry's lines, then the totals block. No page breaks, margins or titles.
#pragma once

#include <cstdint>
#include <string>

#include "storage/globals.h"

inline constexpr int kPrintLineWidth = 255;
inline constexpr const char* kDashedLine =
    "-----------------------------------------------------------ENTRY:     ";

inline constexpr const char* kNoReportFormat = "No report format selected. Printer and file output disabled.";

// True when the open catalog has a report layout selected. Without one, printer and file
// output are off (the layout in memory belongs to no report of this catalog): the
// message says so and the answer is false.
bool ReportFormatSelected();

// Outputs one entry with page logic to the printer (gReportDest 1) or the ASCII file
// (any other destination). Answers true when output failed: a printer failure in the
// entry block has been shown as "Printer Error", one in the top margin or the column
// headings as headFailure, one at the page break by NewPage, a file failure by the file
// layer.
bool PrintEntry(int32_t entryNo, const Entry& entry, const char* headFailure = "Printer Error");

// Asks for the ASCII file's name (letters and digits, the catalog's name proposed) and
// whether an existing file may be replaced. Leaves name empty when the user cancelled or
// declined; otherwise resets the page state for the file. Opens nothing.
void AskAsciiFileName(Text& name);
// The file an ASCII list of that name replaces: NAME.TXT in the program directory, or
// an existing file whose name matches it without regard to letter case.
std::string AsciiListPath(const Text& name);

// Line buffers 1 to 21 become 255 blanks each.
void ClearPrintLines();
// Adds the sum fields to the totals and places the items' texts into the line buffers.
void FormatEntryLines(const Entry& entry, int32_t entryNo);
// Adds the numeric value of each sum field of the entry to its total.
void AddToTotals(const Entry& entry);
// Builds and outputs the heading block; false when output failed.
bool PrintColumnHeadings();
// Page break on the printer: paper prompt, page feed, page-number line. A printer failure
// is told ("Printer Error.") and answers false: the document is over, nothing more of it
// is printed (the page state is reset all the same).
bool NewPage();
// Output the built entry block; true on a failure.
bool WriteEntryToPrinter(int32_t entryNo);
bool WriteEntryToFile(int32_t entryNo);

// Lines of the current destination (the printer when gReportDest is 1, else the ASCII
// file): the text as it stands, ended. False when output failed.
bool OutputLine(const Text& line);

// The ASCII list file behind gAsciiFile: opened for a new list, written line by line in
// large pieces, closed. A failed write is told once by the file layer and makes every
// later write and the close answer false.
bool OpenAsciiList(const std::string& path);
bool WriteAsciiLine(const Text& line);
bool CloseAsciiList();

// The layout's lines per entry (item 1), held to 0..21.
int LayoutLines();
// The top margin in use: the stored one, at most the page length, never below 0.
int TopMarginLines();
// The most lines a printed page holds under the settings and the active layout: the
// lines before its last entry (the page length less one, or the title block, top margin
// and headings when they alone reach it), that entry with its separator and Lock Top Line
// blank line, and the page-number line.
int PageLinesAtMost();
// The most columns a line of a printed page takes under the settings and the active
// layout: its entry lines, column headings, dashed separators and page-number line.
int PageColumnsAtMost();
