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
// long for it runs on over further sheets. Setting a font opens no document. A document
// the printer refuses is closed at once: the next print starts a new one on the setup of
// its time.
//
// Files. The print setup dialog changes the settings of the next document; when they
// name a file, the next document goes to that file. Qt writes it beside that file under a
// fresh name (NAME.~XXXXXX, the file's own name followed by ".~" and six letters or
// digits), and it takes its name only once it is whole; a document that is not whole, or
// that the printer refused, is removed, and the file named keeps what it held. A name the
// user confirmed in the dialog (which asks before it lets an existing file be replaced),
// or one given by SetPdfOutput, is written as it stands. Any other name is proposed:
// after each document the setup proposes the first name that is not taken of NAME.pdf,
// NAME-2.pdf, NAME-3.pdf, ... (NAME from the file last named), and without an installed
// printer it proposes the first of print.pdf, print-2.pdf, ... in the home folder from
// the start, as the dialog shows it. A proposed name never replaces a file: when a file
// of that name appears before the document is whole, the document takes the next name
// that is not taken.
//
// Print queues. A document for a print queue is written to a file of its own in the
// temporary folder; once it is whole the printer hands it to the queue through CUPS, with
// the job settings Qt's own queue printing gives it, and learns whether the queue took the
// job. A queue that refuses jobs, or that is gone (before the document began: Qt makes its
// printer on another queue or none; or after), fails the document; a stopped queue that
// takes the job and holds it does not. The file is removed either way.
//
// Writes that fail. Qt tells of a write that failed (a full disk) only when it begins a
// later sheet, or not at all: the file's end then shows it. A sheet Qt could not begin
// fails the document there. The file layer's fault points (storage/faultpoints.h) stand
// where Qt writes the file (a document's start, each further sheet, its end), at the sync
// of the whole file and at its rename, so that tests fail them as a full disk would.
//
// A PDF file as Qt ends it, which is what tells a whole one: "startxref", a line break,
// the byte offset of the cross-reference table in decimal digits (Qt puts a blank after
// them), a line break, then "%%EOF" and a line break as the file's last bytes; at that
// offset the file holds "xref". A file that a write failed lacks that end, or has the
// table elsewhere.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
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

// True when the file at path ends as a whole PDF file that Qt wrote ends (see above).
bool PdfFileIsWhole(const QString& path);

class QtPrinter final : public PrinterSink {
public:
    QtPrinter();
    explicit QtPrinter(QPrinterMaker make);
    ~QtPrinter() override;

    // The settings of the next document (the setup dialog works on these).
    QPrinter& Setup() { return *setup_; }
    // The setup dialog ended with OK: the next document goes to the file it names, as
    // named, on the settings chosen (an open document on which nothing was painted yet is
    // dropped, so that the document that prints is made on them).
    void SetupChosen();
    // Sends the following documents to PDF files, the next one to that very file.
    void SetPdfOutput(const QString& path);

    bool Print(const std::string& text) override;
    bool TabTo(int column) override;
    bool EndLine() override;
    bool NewPage() override;
    bool EndDocument() override;
    bool SetFont(const PrinterFont& font) override;
    void SetPageLines(int lines) override;
    void SetPageColumns(int columns) override;
    std::string DocumentFile() const override { return documentFile_; }

    // The lines one sheet holds: of the open document, or else of the next one.
    int SheetLines() const;
    // The font lines are printed in: of the open document, or else of the next one.
    QFont SheetFont() const;

    // Files written whole by the documents of this run, in order.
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
    // Ends the open document; false when the printer failed to. A document written to a
    // file is kept under its name when keep is true and the file is whole, else removed.
    bool Close(bool keep = true);
    // The printer refused: the document is closed and its file removed, the call fails.
    bool Fail();
    // Gives the whole file of the closed document its name; false when it cannot have it.
    bool PutFileInPlace();
    // The setup proposes the next name free for the next document.
    void ProposeNextFile();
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
    QString base_;            // the name that further names of the run are numbered from
    QString proposed_;        // the name the setup was last given as a proposal
    bool confirmed_ = false;  // the setup's file name may replace a file of that name
    QString target_;          // the file the open document goes to
    QString temp_;            // the file Qt writes it to until it is whole
    QString spool_;           // the file a print queue's document is written to
    std::string documentFile_;
};
