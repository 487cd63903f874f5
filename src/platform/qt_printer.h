// The printer of the program: QPrinter behind the printer seam. A document starts at the
// first output and its sheets are painted line by line: column c begins (c - 1) digit
// widths from the left margin, the measure the fixed-pitch text itself advances by, so
// that a text placed at a column lines up with the characters of the lines above it. A
// sheet is begun only for text that shows, so no sheet is ever blank: a line that would
// pass the sheet's bottom goes to the top of the next sheet, and a page break that comes
// before anything showed on that sheet starts no further one. Lines are spaced so that a
// page of the lines given by SetPageLines fits one sheet, as closely as the font's height
// allows. Until the user chooses a font, the printer's own fixed-pitch font
// (DefaultPrinterFont) takes the largest size of 10 points or less, in tenths of a
// point, at which such a page fits its sheet in both directions: its lines from top to
// bottom, and a line of the columns given by SetPageColumns from the left margin to the
// right edge of the printable area. A font the user chose keeps its size; a page too
// long for it runs on over further sheets. Setting a font opens no document. The print setup dialog changes the settings of the next
// document; when they name a PDF file, the next document goes to that file and each
// further document of the run to a new one (NAME-2.pdf, NAME-3.pdf, ...). Without an
// installed printer the setup names print.pdf in the home folder from the start, as the
// dialog shows it. A document the printer refuses is closed at once: the next print
// starts a new one on the setup of its time.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "platform/printer.h"

class QPainter;
class QPrinter;

// The font the printer starts with, and the font dialog with it: DejaVu Sans Mono, a
// fixed-pitch font the program installs with it (so that columns line up and what prints
// does not hang on the desktop's choice of monospace font), at 10 points.
QFont DefaultPrinterFont();

// Makes the QPrinter that the setup is kept on and each document paints on. The program
// makes plain high-resolution printers; a test hands in printers that fail where it
// chooses.
using QPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
std::unique_ptr<QPrinter> MakeQPrinter();

class QtPrinter final : public PrinterSink {
public:
    QtPrinter();
    explicit QtPrinter(QPrinterMaker make);
    ~QtPrinter() override;

    // The settings of the next document (the setup dialog works on these).
    QPrinter& Setup() { return *setup_; }
    // The setup dialog ended with OK: the next document goes to the file it names, on the
    // settings chosen (an open document on which nothing was painted yet is dropped, so
    // that the document that prints is made on them).
    void SetupChosen();
    // Sends the following documents to a PDF file, the next one to that very file.
    void SetPdfOutput(const QString& path);

    bool Print(const std::string& text) override;
    bool TabTo(int column) override;
    bool EndLine() override;
    bool NewPage() override;
    bool EndDocument() override;
    bool SetFont(const PrinterFont& font) override;
    void SetPageLines(int lines) override;
    void SetPageColumns(int columns) override;

    // The lines one sheet holds: of the open document, or else of the next one.
    int SheetLines() const;
    // The font lines are printed in: of the open document, or else of the next one.
    QFont SheetFont() const;

    // Files written by the documents of this run (PDF output), in order.
    QStringList pdfFiles;
    // The open document's printer; nullptr when no document is open.
    const QPrinter* Document() const { return printer_.get(); }

private:
    // The font, its measures, the line pitch and the column width on a printer's sheet.
    struct Fit {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        double bottom = 0;  // the printable height
        double pitch = 0;   // from one line's top to the next one's
        double column = 0;  // from one column to the next
    };
    Fit FitTo(const QPrinter& printer) const;
    // The size of the default font, in tenths of a point, at which a page of pageLines_
    // lines of pageColumns_ columns fits a printable area of that size.
    int PageFittingTenths(const QPrinter& printer, const QSizeF& area) const;
    // The next document's printer, with the setup's settings.
    std::unique_ptr<QPrinter> NextPrinter() const;
    static int LinesOn(const Fit& fit);

    bool Open();
    // Text that shows is due: the painter begins with the first (and with it the first
    // sheet); after a page break, or a line that did not fit, a new sheet.
    bool Ink();
    bool Paint();
    // Ends the open document; false when the printer failed to.
    bool Close();
    // The printer refused: the document is closed, the call fails.
    bool Fail();
    // True when a line whose top is at y fits above the sheet's bottom.
    bool Fits(double y) const;
    double ColumnX(int column) const;
    // x_ past the text printed last on the line.
    void Advance();
    // The open document's font, measures and pitch, taken anew when one of them changes.
    void Measure();
    // Sets the page's lines or columns (measure) to value, measuring anew on a change.
    void Resize(int& measure, int value);

    QPrinterMaker make_;
    std::unique_ptr<QPrinter> setup_;
    std::unique_ptr<QPrinter> printer_;  // the open document's
    std::unique_ptr<QPainter> painter_;  // begun at the first mark
    QFont font_;
    bool fontChosen_ = false;  // false: the default font, sized to the page
    int pageLines_ = 0;
    int pageColumns_ = 0;
    Fit fit_;
    bool open_ = false;
    double x_ = 0;
    QString unmeasured_;  // text printed at x_ whose width is not added yet
    double y_ = 0;
    bool sheetDue_ = false;  // the next text that shows goes on a new sheet
    QMap<QString, int> documentsTo_;  // documents sent to each PDF file name
};
