#include "reports/reportengine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "dialogs/prompts.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

bool WriteAsciiText(const char* text, size_t n);

constexpr int kTitleWidth = 16;
constexpr const char* kEntryNoTitle = "Entry #       : ";
constexpr int kEntryNoItem = 21;

// How far into each line buffer text was written since it was last cleared: clearing
// and trimming touch only that part, so a list does not rewrite 21 x 255 bytes for every
// entry.
std::array<size_t, 22> gLineExtent{};

// Writes text into line buffer row from column col (from 1), never past column 255.
void Overwrite(int row, int col, const char* text, size_t n) {
    const size_t at = static_cast<size_t>(col - 1);
    if (at >= static_cast<size_t>(kPrintLineWidth)) return;
    n = std::min(n, static_cast<size_t>(kPrintLineWidth) - at);
    if (n == 0) return;
    std::memcpy(gPrintLines[row].data() + at, text, n);
    gLineExtent[row] = std::max(gLineExtent[row], at + n);
}

// An item is placed when its Row and Col are both set; one outside the buffers
// (a hand-made layout file) is left out rather than written out of bounds.
bool Placed(const RptField& item) {
    return item.Row != 0 && item.Col != 0 && item.Row >= 1 && item.Row <= 21 && item.Col >= 1 &&
           item.Col <= kPrintLineWidth;
}

bool ToPrinter() { return gReportDest == kDestPrinter; }

// A buffer line as output: right-trimmed, an empty one as a single blank.
bool OutputBufferLine(int row) {
    const Text& line = gPrintLines[row];
    const size_t extent = std::min(gLineExtent[row], line.size());
    const size_t end = extent == 0 ? Text::npos : line.find_last_not_of(' ', extent - 1);
    if (end == Text::npos) return OutputLine(" ");
    if (ToPrinter()) return PrintLine(line.substr(0, end + 1));
    return WriteAsciiText(line.data(), end + 1);
}

std::string EntryNumberText(int32_t entryNo) { return std::to_string(entryNo); }

// The dashed separator, the Lock Top Line test and the entry's lines, to the current
// destination. True on a failure.
bool WriteEntryBlock(int32_t entryNo) {
    if (gSettings.DashedLine == 1) {
        if (!OutputLine(kDashedLine + std::string(" ") + EntryNumberText(entryNo))) return true;
        ++gLineCount;
    }
    int first = 1;
    if (gSettings.LockTopLine > 0) {
        if (IsSubstr(gPrintLines[1], gLastTopLine, true)) {
            first = 2;
        } else {
            gLastTopLine = gPrintLines[1];
            if (gSettings.LockTopLine == 1) {
                if (!OutputLine(" ")) return true;
                ++gLineCount;
            }
        }
    }
    const int lines = LayoutLines();
    for (int row = first; row <= lines; ++row) {
        if (!OutputBufferLine(row)) return true;
        ++gLineCount;
    }
    return false;
}

// The ASCII list being written: lines gather here and reach the file in large pieces.
constexpr size_t kAsciiPiece = 1 << 20;
std::string gAsciiPending;
int64_t gAsciiPos = 0;
bool gAsciiFailed = false;

bool FlushAscii() {
    if (gAsciiFailed) return false;
    if (gAsciiPending.empty()) return true;
    if (!FileWrite(gAsciiFile, gAsciiPos, gAsciiPending.data(), gAsciiPending.size())) {
        gAsciiFailed = true;
        gAsciiPending.clear();
        return false;
    }
    gAsciiPos += static_cast<int64_t>(gAsciiPending.size());
    gAsciiPending.clear();
    // Every 16 MB the disk starts on what is written, so that the sync at the end is short.
    if (gAsciiPos % (16 * kAsciiPiece) < kAsciiPiece) FileStartWriteback(gAsciiFile);
    return true;
}

bool WriteAsciiText(const char* text, size_t n) {
    if (gAsciiFailed) return false;
    gAsciiPending.append(text, n);
    gAsciiPending.append("\r\n", 2);
    return gAsciiPending.size() < kAsciiPiece || FlushAscii();
}

}  // namespace

bool ReportFormatSelected() {
    if (!gReportName.empty()) return true;
    MsgBox(kNoReportFormat);
    return false;
}

int LayoutLines() { return std::clamp<int>(gActiveLayout[1].Lines, 0, 21); }

int TopMarginLines() { return std::clamp<int>(gSettings.TopMargin, 0, std::max<int>(gSettings.PageLength, 0)); }

int PageLinesAtMost() {
    const int lines = LayoutLines();
    const int headings = gSettings.ColumnHeadings == 1 ? lines : 0;
    const int entry = (gSettings.DashedLine == 1) + (gSettings.LockTopLine == 1) + lines;
    const int before = std::max<int>(gSettings.PageLength - 1, TopMarginLines() + 2 + headings);
    return before + entry + 1;
}

int PageColumnsAtMost() {
    const int lines = LayoutLines();
    const bool titles = gActiveLayoutHeader.Width == 1;
    // An entry number has at most as many digits as the count after the last entry.
    const int digits = static_cast<int>(EntryNumberText(std::max<int32_t>(gHeader.EntryCount, 0) + 1).size());
    int widest = 0;
    for (int i = 0; i < kLayoutSlots; ++i) {
        const RptField& item = gActiveLayout[i];
        if (!Placed(item) || item.Row > lines) continue;
        const int width = std::max<int>(item.Width, 0);
        const int text = i == kEntryNoItem ? std::min(width, digits) : std::min<int>(width, gHeader.FieldLength[i]);
        widest = std::max(widest, item.Col - 1 + (titles ? kTitleWidth : 0) + std::max(text, 0));
        if (gSettings.ColumnHeadings == 1) {
            const size_t heading = i == kEntryNoItem ? std::strlen("Entry #") : RTrim(gFieldDefs[i].Name).size();
            widest = std::max(widest, item.Col - 1 + static_cast<int>(heading));
        }
    }
    widest = std::min(widest, kPrintLineWidth);
    if (gSettings.DashedLine == 1) widest = std::max(widest, static_cast<int>(std::strlen(kDashedLine)) + 1 + digits);
    // The page-number line: a tab to column 64, a blank and the number, at most the
    // current page's and one more for each entry of the catalog (a page breaks only
    // before an entry).
    if (gSettings.PageNumbers == 2) {
        const int32_t lastPage = std::max(gPageNo, 1) + std::max<int32_t>(gHeader.EntryCount, 0);
        widest = std::max(widest, 64 + static_cast<int>(std::to_string(lastPage).size()));
    }
    return widest;
}

bool OutputLine(const Text& line) {
    if (ToPrinter()) return PrintLine(line);
    return WriteAsciiLine(line);
}

void ClearPrintLines() {
    for (int row = 1; row <= 21; ++row) {
        Text& line = gPrintLines[row];
        if (line.size() != static_cast<size_t>(kPrintLineWidth)) {
            line.assign(kPrintLineWidth, ' ');
        } else {
            std::fill_n(line.begin(), std::min(gLineExtent[row], line.size()), ' ');
        }
        gLineExtent[row] = 0;
    }
}

void AddToTotals(const Entry& entry) {
    for (int i = 0; i < kFieldCount; ++i)
        if (IsSumType(gFieldDefs[i].Type)) gTotals[i].Add(entry.Field[i]);
}

void FormatEntryLines(const Entry& entry, int32_t entryNo) {
    AddToTotals(entry);
    const bool titles = gActiveLayoutHeader.Width == 1;
    const std::string number = EntryNumberText(entryNo);
    for (int i = 0; i < kLayoutSlots; ++i) {
        const RptField& item = gActiveLayout[i];
        if (!Placed(item)) continue;
        const size_t width = static_cast<size_t>(std::max<int>(item.Width, 0));
        int col = item.Col;
        if (titles) {
            const std::string title = i == kEntryNoItem ? std::string(kEntryNoTitle)
                                                        : (gFieldDefs[i].Name + std::string(14, ' ')).substr(0, 14) + ": ";
            Overwrite(item.Row, col, title.data(), title.size());
            col += kTitleWidth;
        }
        if (i == kEntryNoItem) {
            // A shorter number leaves the rest of its span blank.
            Overwrite(item.Row, col, number.data(), std::min(number.size(), width));
        } else {
            const Text& text = entry.Field[i];
            Overwrite(item.Row, col, text.data(), std::min(text.size(), width));
        }
    }
}

bool PrintColumnHeadings() {
    ClearPrintLines();
    for (int i = 0; i < kLayoutSlots; ++i) {
        const RptField& item = gActiveLayout[i];
        if (!Placed(item)) continue;
        const std::string heading = i == kEntryNoItem ? std::string("Entry #") : std::string(RTrim(gFieldDefs[i].Name));
        Overwrite(item.Row, item.Col, heading.data(), heading.size());
    }
    const int lines = LayoutLines();
    bool ok = true;
    for (int row = 1; row <= lines && ok; ++row) {
        ok = OutputBufferLine(row);
        if (ok) ++gLineCount;
    }
    gTopOfPage = false;
    return ok;
}

bool NewPage() {
    bool ok = true;
    if (gPaperOption == kPaperSingleSheets) {
        MsgBox("Insert a New Sheet of Paper in the Printer", MsgButtons::OK, MsgIcon::Exclamation);
        ok = Printer().NewPage();
    } else if (gPaperOption == kPaperContinuous) {
        ok = Printer().NewPage();
    }
    gLineCount = 0;
    if (gSettings.PageNumbers == 2) {
        ++gPageNo;
        // The digits stand where the title line's "1" stands, in column 65, whatever the
        // width of a blank in the font.
        ok = ok && Printer().TabTo(65) && Printer().Print(std::to_string(gPageNo)) && Printer().EndLine();
    }
    gTopOfPage = true;
    if (ok) return true;
    Beep();
    MsgBox("Printer Error.");
    return false;
}

bool WriteEntryToPrinter(int32_t entryNo) {
    const int dest = gReportDest;
    gReportDest = kDestPrinter;
    const bool failed = WriteEntryBlock(entryNo);
    gReportDest = dest;
    return failed;
}

bool WriteEntryToFile(int32_t entryNo) {
    const int dest = gReportDest;
    gReportDest = kDestAscii;
    const bool failed = WriteEntryBlock(entryNo);
    gReportDest = dest;
    return failed;
}

bool PrintEntry(int32_t entryNo, const Entry& entry, const char* headFailure) {
    const bool printer = ToPrinter();
    const bool first = gLineCount <= 0;
    if (first) gLineCount = std::abs(gLineCount);
    // A failed page break has been told; the document is over, and so is the entry.
    if (gLineCount >= gSettings.PageLength && printer && !NewPage()) return true;
    auto printerError = [printer](const char* text) {
        if (printer) MsgBox(text);
        return true;
    };
    const int margin = TopMarginLines();
    if (margin > 0 && gTopOfPage && !first) {
        for (int k = 0; k < margin; ++k) {
            if (!OutputLine(" ")) return printerError(headFailure);
            ++gLineCount;
        }
    }
    if (gSettings.ColumnHeadings == 1 && gTopOfPage && !PrintColumnHeadings()) return printerError(headFailure);
    gTopOfPage = false;
    ClearPrintLines();
    FormatEntryLines(entry, entryNo);
    if (printer) {
        if (WriteEntryToPrinter(entryNo)) return printerError("Printer Error");
        return false;
    }
    return WriteEntryToFile(entryNo);
}

std::string AsciiListPath(const Text& name) { return OutputFilePath(name, ".TXT"); }

void AskAsciiFileName(Text& name) {
    name = AskOutputFileName("ASCII File", "Enter ASCII File Name, Extension will be .TXT", ".TXT", "ASCII File: ");
    if (name.empty()) return;
    gLineCount = 0;
    gTopOfPage = true;
}

bool OpenAsciiList(const std::string& path) {
    gAsciiFile = OpenDataFile(path, kModeOutput, 0);
    gAsciiPos = 0;
    gAsciiPending.clear();
    gAsciiPending.reserve(kAsciiPiece + 512);
    gAsciiFailed = gAsciiFile <= 0;
    return gAsciiFile > 0;
}

bool WriteAsciiLine(const Text& line) { return WriteAsciiText(line.data(), line.size()); }

bool CloseAsciiList() {
    if (gAsciiFile <= 0) return false;
    bool ok = FlushAscii();
    ok = ok && FileSync(gAsciiFile);
    ok = CloseFile(gAsciiFile) && ok;
    gAsciiFile = 0;
    gAsciiFailed = false;
    gAsciiPending.clear();
    return ok;
}
