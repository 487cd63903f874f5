// The printer seam: the page-oriented printer that printed lists, single entries, titles
// and totals go to. Text is Windows-1252 bytes. Each call answers false when the printer
// failed; the caller tells the user. The program installs the Qt printer (qt_printer.h),
// tests a recording double (scripted_printer.h).
#pragma once

#include <string>

struct PrinterFont {
    std::string name;  // "" = the printer's own font
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    // Prints text at the current position without ending the line (opens the document
    // when none is open; an empty text only opens it).
    virtual bool Print(const std::string& text) = 0;
    // Moves to column (from 1) of the current line; when the line is already past it,
    // to that column of the next line.
    virtual bool TabTo(int column) = 0;
    // Ends the current line.
    virtual bool EndLine() = 0;
    // Starts a new page.
    virtual bool NewPage() = 0;
    // Ends the document: what was printed goes out. Nothing printed, nothing goes out.
    virtual bool EndDocument() = 0;
    // The font of what follows, in this document and the next ones.
    virtual bool SetFont(const PrinterFont& font) = 0;
    // The most lines a page of what follows may hold (0: not known). The printer spaces
    // its lines so that such a page fits one sheet where the font allows it.
    virtual void SetPageLines(int lines) = 0;
    // The most columns a line of what follows may take (0: not known). Until a font is
    // chosen, the printer sizes its own font so that such a line fits a sheet's width.
    virtual void SetPageColumns(int columns) = 0;
    // The file the last document ended was written to (a UTF-8 path); "" when it went to
    // a printer, or when no document has ended whole.
    virtual std::string DocumentFile() const = 0;
};

// The printer in use; until one is installed, a printer that answers every call with
// failure (nothing is reported printed that was not).
PrinterSink& Printer();
// Installs a printer (not owned); nullptr goes back to the failing one.
void InstallPrinter(PrinterSink* printer);

// A whole line: text, then the end of the line. False at the first failure.
bool PrintLine(const std::string& text);
