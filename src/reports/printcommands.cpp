#include "reports/printcommands.h"

#include <algorithm>
#include <vector>

#include "dialogs/gauge.h"
#include "entry/hooks.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "reports/reportdialogs.h"
#include "reports/reportengine.h"
#include "reports/standardformat.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

Text StoredName(int field) { return PadOrCut(gFieldDefs[field].Name, kFieldNameLength); }

// Sum fields of the catalog summed straight from the data file's records, a block of
// records per read.
bool SumRecords(int32_t from, int32_t count, const std::vector<int>& fields, const std::vector<int>& offsets,
                std::vector<char>& block) {
    const int64_t len = gHeader.RecordLength;
    if (!FileRead(gDataFile, len * from, block.data(), static_cast<size_t>(len * count))) return false;
    for (int32_t r = 0; r < count; ++r) {
        const char* rec = block.data() + len * r;
        for (size_t k = 0; k < fields.size(); ++k) {
            const int f = fields[k];
            gTotals[f].Add(rec + offsets[k], static_cast<size_t>(gHeader.FieldLength[f]));
        }
    }
    return true;
}

}  // namespace

void InitTotals() { gTotals.fill(SumTotal{}); }

bool AnySumField() {
    for (const FieldDef& d : gFieldDefs)
        if (IsSumType(d.Type)) return true;
    return false;
}

// The font is given without opening a document, so that the document it prints in takes
// the print setup of its own time.
bool ApplyPrinterFont() {
    if (gPrinterFontName.empty()) return true;
    return Printer().SetFont({gPrinterFontName, gPrinterFontSize, gPrinterFontBold, gPrinterFontItalic,
                              gPrinterFontUnderline});
}

void ChoosePrinterFont() {
    FontPick pick;
    const int size = ReportDialogs().GetFont(pick);
    if (size == 0) return;
    gPrinterFontName = pick.face;
    gPrinterFontSize = size;
    gPrinterFontBold = pick.weight == 700;
    gPrinterFontItalic = pick.italic;
    gPrinterFontUnderline = pick.underline;
    // A failure here shows when the font is next given to the printer, before a print.
    ApplyPrinterFont();
}

namespace {

// The widest line of the printed list in progress, in columns.
int gListColumns = 0;

// The printer's lines are at least columns wide for the rest of the list.
void WidenListColumns(int columns) {
    gListColumns = std::max(gListColumns, columns);
    Printer().SetPageColumns(gListColumns);
}

// The title line: the title, then the "1" at column 65 of its line (or of the next one,
// after a longer title).
int TitleLineColumns(const Text& title) { return std::max(static_cast<int>(title.size()), 65); }

}  // namespace

void PrintListHeader(bool& failed) {
    if (gPaperOption == kPaperLabels) return;
    failed = false;
    // The first failure ends the title block and with it the list: told once.
    auto fail = [&failed] {
        MsgBox("Printer error. Please try again.");
        failed = true;
    };
    if (!ApplyPrinterFont()) return fail();
    gLineCount = 0;
    gPageNo = 1;
    gTopOfPage = true;
    Text title;
    if (!ReportDialogs().AskTitle(title)) return;
    WidenListColumns(TitleLineColumns(title));
    const int margin = TopMarginLines();
    for (int k = 0; k < margin; ++k) {
        if (!PrintLine(" ")) return fail();
        --gLineCount;
    }
    if (!(Printer().Print(title) && Printer().TabTo(65) && Printer().Print("1") && Printer().EndLine())) return fail();
    if (!PrintLine(" ")) return fail();
    gLineCount -= 2;
}

namespace {

// The lines of the totals block after a list of count entries (none with labels).
std::vector<std::string> TotalsBlock(int32_t count) {
    std::vector<std::string> lines;
    if (gPaperOption == kPaperLabels) return lines;
    lines = {" ", std::string(10, ' ') + "TOTAL PRINTED: " + std::to_string(count), " "};
    for (int i = 0; i < kFieldCount; ++i) {
        if (!IsSumType(gFieldDefs[i].Type)) continue;
        if (lines.size() == 3) lines.insert(lines.end(), {std::string(10, ' ') + "ENTRY TOTALS:", " "});
        lines.push_back(std::string(15, ' ') + StoredName(i) + ": " + FormatStandard(gTotals[i]));
    }
    return lines;
}

}  // namespace

int TotalsBlockLines() { return static_cast<int>(TotalsBlock(0).size()); }

namespace {

int WidestLine(const std::vector<std::string>& lines) {
    size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    return static_cast<int>(widest);
}

}  // namespace

void BeginListColumns() {
    gListColumns = 0;
    WidenListColumns(std::max(PageColumnsAtMost(), WidestLine(TotalsBlock(gHeader.EntryCount))));
}

bool PrintTotals(int32_t count) {
    const std::vector<std::string> block = TotalsBlock(count);
    // Totals known only now may take more columns than the list's pages.
    if (gReportDest == kDestPrinter) WidenListColumns(WidestLine(block));
    for (const std::string& line : block)
        if (!OutputLine(line)) return false;
    return true;
}

bool EndPrint() {
    if (Printer().EndDocument()) return true;
    MsgBox("Printer Error.");
    return false;
}

Text TotalsMessage(const Text& message) {
    Text out = message;
    bool firstSum = true;
    for (int i = 0; i < kFieldCount; ++i) {
        if (!IsSumType(gFieldDefs[i].Type)) continue;
        if (firstSum) {
            out += "\r\rTOTALS:\r\r";
            firstSum = false;
        }
        out += StoredName(i) + "\t\t:\t" + FormatStandard(gTotals[i]) + "\r";
    }
    return out;
}

void DisplayTotals(Text& message) {
    message = TotalsMessage(message);
    MsgBox(message);
}

void PrintCurrentEntry() {
    if (!ReportFormatSelected()) return;
    const int dest = gReportDest;
    gReportDest = kDestPrinter;
    Printer().SetPageLines(PageLinesAtMost());
    Printer().SetPageColumns(PageColumnsAtMost());
    if (!ApplyPrinterFont()) MsgBox("Printer Error.");
    // Failures are told by PrintEntry itself.
    PrintEntry(gCurrentEntry, gEntry, "Printer Error.");
    gReportDest = dest;
}

void EjectPage() { EndPrint(); }

// Sheets printed and not ejected go out now; should they fail to, the user hears of it
// before the program ends.
void EndPrintDocument() { EndPrint(); }

bool TotalEntries(const std::function<void(bool)>& enableWindow) {
    if (!AnySumField()) return false;
    HourglassOn();
    enableWindow(false);
    InitTotals();
    const int32_t count = gHeader.EntryCount;
    ShowGauge(count, "TOTALING ENTRIES....", true);
    std::vector<int> fields, offsets;
    int offset = 4;  // after the status
    for (int i = 0; i < kFieldCount; ++i) {
        if (IsSumType(gFieldDefs[i].Type) && gHeader.FieldLength[i] > 0) {
            fields.push_back(i);
            offsets.push_back(offset);
        }
        offset += std::max<int>(gHeader.FieldLength[i], 0);
    }
    constexpr int32_t kBlockRecords = 4096;
    std::vector<char> block(static_cast<size_t>(std::max<int>(gHeader.RecordLength, 1)) * kBlockRecords);
    bool cancelled = false;
    bool readFailed = false;
    for (int32_t n = 1; n <= count && !cancelled && !readFailed;) {
        const int32_t run = std::min(kBlockRecords, count - n + 1);
        int32_t stepped = 0;
        while (stepped < run && !GaugeStep()) ++stepped;
        cancelled = stepped < run;
        // A cancel adds the records stepped over before it, as one record at a time would.
        if (stepped > 0) readFailed = !SumRecords(n, stepped, fields, offsets, block);
        n += run;
    }
    enableWindow(true);
    HourglassOff();
    CloseGauge();
    // A failed read has been told by the file layer; its partial totals are not shown.
    if (cancelled || readFailed) return false;
    Text message;
    DisplayTotals(message);
    return true;
}
