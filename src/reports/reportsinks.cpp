#include "reports/reportsinks.h"

#include <unistd.h>

#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "storage/fileio.h"
#include "storage/replacefiles.h"
#include "storage/text1252.h"

Text mAsciiFileName;

namespace {

class PrinterResultSink final : public ResultSink {
public:
    bool Prepare() override {
        if (!ReportFormatSelected()) return false;
        InitTotals();
        gLastTopLine.clear();
        // The last page holds the totals block as well.
        Printer().SetPageLines(PageLinesAtMost() + TotalsBlockLines());
        BeginListColumns();
        bool failed = false;
        PrintListHeader(failed);
        if (failed) return false;
        DoEvents();
        return true;
    }
    bool Output(int32_t number, const Entry& entry) override { return !PrintEntry(number, entry); }
    // What is counted as printed is on its sheets, whole: a totals block or an end of the
    // document that failed is told instead (and, as after an entry that failed, the
    // document is not ended). A document written to a file names it.
    void Close(int32_t count) override {
        const bool totals = PrintTotals(count);
        if (!totals) MsgBox("Printer Error.");
        const bool printed = totals && EndPrint();
        HourglassOff();
        if (!printed) return;
        const std::string file = Printer().DocumentFile();
        Text message = "Printed " + std::to_string(count) + " entries" +
                       (file.empty() ? Text(".") : " to PDF file: " + AnsiFromUtf8(file));
        DisplayTotals(message);
    }
    void CloseEmpty() override { Close(0); }
};

// The new list is written beside the file it replaces and renamed over it at the end, so
// that a failed, abandoned or killed run leaves the old file as it was.
class AsciiResultSink final : public ResultSink {
public:
    ~AsciiResultSink() override { Discard(); }

    bool Prepare() override {
        if (!ReportFormatSelected()) return false;
        InitTotals();
        gLastTopLine.clear();
        AskAsciiFileName(mAsciiFileName);
        if (mAsciiFileName.empty()) return false;
        target_ = AsciiListPath(mAsciiFileName);
        temp_ = CreateTempBeside(target_);
        if (temp_.empty()) return false;
        if (!OpenAsciiList(temp_)) {
            ::unlink(temp_.c_str());
            temp_.clear();
            return false;
        }
        return true;
    }
    bool Output(int32_t number, const Entry& entry) override {
        if (!PrintEntry(number, entry)) return true;
        Discard();
        return false;
    }
    void Close(int32_t count) override {
        const bool written = PrintTotals(count) && CloseAsciiList();
        if (!written || !ReplaceFile(temp_, target_)) {
            Discard();
            return;
        }
        temp_.clear();
        HourglassOff();
        Text message = "Wrote " + std::to_string(count) + " entries to ASCII file: " + AnsiFromUtf8(target_);
        DisplayTotals(message);
    }
    void CloseEmpty() override {
        PrintTotals(0);
        Discard();
    }

private:
    void Discard() {
        if (gAsciiFile > 0) CloseAsciiList();
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }
    std::string target_;
    std::string temp_;
};

}  // namespace

void RegisterPrinterSink() {
    gResultSinkMakers[kDestPrinter] = [] { return std::make_unique<PrinterResultSink>(); };
}

void RegisterAsciiSink() {
    gResultSinkMakers[kDestAscii] = [] { return std::make_unique<AsciiResultSink>(); };
}

int32_t RunList(ResultSink& sink, const EntrySource& next) {
    if (!sink.Prepare()) return -1;
    int32_t count = 0;
    int32_t number = 0;
    Entry entry;
    while (!sink.Full() && next(number, entry)) {
        if (!sink.Output(number, entry)) return -1;
        ++count;
    }
    sink.Close(count);
    return count;
}
