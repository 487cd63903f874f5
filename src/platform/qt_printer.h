// The printer of the program: QPrinter behind the printer seam. A document starts at the
// first output and its sheets are painted line by line: column c begins at (c - 1) times
// the font's average character width, and a line that would pass the sheet's bottom
// starts a new sheet first. The print setup dialog changes the settings of the next
// document; when they name a PDF file, each further document of the run goes to a new
// file (NAME-2.pdf, NAME-3.pdf, ...).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QMap>
#include <QString>
#include <memory>

#include "platform/printer.h"

class QPainter;
class QPrinter;

class QtPrinter final : public PrinterSink {
public:
    QtPrinter();
    ~QtPrinter() override;

    // The settings of the next document (the setup dialog works on these).
    QPrinter& Setup() { return *setup_; }
    // Sends the following documents to a PDF file.
    void SetPdfOutput(const QString& path);

    bool Print(const std::string& text) override;
    bool TabTo(int column) override;
    bool EndLine() override;
    bool NewPage() override;
    bool EndDocument() override;
    bool SetFont(const PrinterFont& font) override;

    // Files written by the documents of this run (PDF output), in order.
    QStringList pdfFiles;
    // The open document's printer; nullptr when no document is open.
    const QPrinter* Document() const { return printer_.get(); }

private:
    bool Open();
    bool Paint();
    void NextLineFits();
    double ColumnX(int column) const;
    // x_ past the text printed last on the line.
    void Advance();
    // The open document's font measures and sheet height, taken once per font.
    void Measure();

    std::unique_ptr<QPrinter> setup_;
    std::unique_ptr<QPrinter> printer_;  // the open document's
    std::unique_ptr<QPainter> painter_;  // begun at the first mark
    QFont font_;
    std::unique_ptr<QFontMetricsF> metrics_;
    double bottom_ = 0;
    bool open_ = false;
    double x_ = 0;
    QString unmeasured_;  // text printed at x_ whose width is not added yet
    double y_ = 0;
    QMap<QString, int> documentsTo_;  // documents sent to each PDF file name
};
