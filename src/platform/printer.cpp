/*
 * Keeps the printer in use behind one pointer; the fallback fails each printing call so callers
 * report failure, yet ends a document with success since nothing was printed.
 */
#include "platform/printer.h"

namespace {

class NoPrinter final : public PrinterSink {
public:
    bool Print(const std::string&) override { return false; }
    bool TabTo(int) override { return false; }
    bool EndLine() override { return false; }
    bool NewPage() override { return false; }
    bool EndDocument() override { return true; }  // nothing printed: nothing to end
    bool SetFont(const PrinterFont&) override { return false; }
    void SetPageLines(int) override {}
    void SetPageColumns(int) override {}
    std::string DocumentFile() const override { return {}; }
};

NoPrinter gNoPrinter;
PrinterSink* gPrinter = &gNoPrinter;

}  // namespace

PrinterSink& Printer() { return *gPrinter; }

void InstallPrinter(PrinterSink* printer) { gPrinter = printer ? printer : &gNoPrinter; }

// Short-circuits: when Print fails, EndLine is never called and the line stays open.
bool PrintLine(const std::string& text) { return Printer().Print(text) && Printer().EndLine(); }
