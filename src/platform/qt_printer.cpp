#include "platform/qt_printer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include "platform/qt_text.h"

namespace {

// The fixed-pitch font used until the user chooses one, so that columns line up.
QFont DefaultPrinterFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

// Gives a new document's printer every setting of the setup that the print dialog can
// change. The printer comes first and the output format second (naming a printer makes
// a PDF printer a native one again); the rest follow, as a change of printer or format
// would reset them. The output file is given when the document first prints (Paint).
void CarrySettings(const QPrinter& from, QPrinter& to) {
    to.setPrinterName(from.printerName());
    to.setOutputFormat(from.outputFormat());
    to.setPageLayout(from.pageLayout());
    to.setFullPage(from.fullPage());
    to.setResolution(from.resolution());
    to.setPaperSource(from.paperSource());
    to.setCollateCopies(from.collateCopies());
    to.setCopyCount(from.copyCount());
    to.setPageOrder(from.pageOrder());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setFontEmbeddingEnabled(from.fontEmbeddingEnabled());
    to.setPrintRange(from.printRange());
    to.setPageRanges(from.pageRanges());
}

}  // namespace

QtPrinter::QtPrinter() : setup_(std::make_unique<QPrinter>(QPrinter::HighResolution)), font_(DefaultPrinterFont()) {}

QtPrinter::~QtPrinter() { EndDocument(); }

void QtPrinter::SetPdfOutput(const QString& path) {
    setup_->setOutputFormat(QPrinter::PdfFormat);
    setup_->setOutputFileName(path);
}

bool QtPrinter::Open() {
    if (open_) return true;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    CarrySettings(*setup_, *printer_);
    printer_->setDocName(QStringLiteral("ZEL"));
    open_ = true;
    x_ = y_ = 0;
    unmeasured_.clear();
    Measure();
    return true;
}

void QtPrinter::Measure() {
    metrics_ = std::make_unique<QFontMetricsF>(font_, printer_.get());
    bottom_ = printer_->pageRect(QPrinter::DevicePixel).height();
}

// The painter starts with the first mark on the sheet, so that a document with nothing
// printed prints nothing.
bool QtPrinter::Paint() {
    if (!Open()) return false;
    if (painter_) return true;
    // Only a document that prints something takes a file name of the run.
    QString file = setup_->outputFileName();
    if (!file.isEmpty()) {
        const int n = ++documentsTo_[file];
        if (n > 1) {
            const QString base = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file.left(file.size() - 4) : file;
            file = base + QStringLiteral("-%1.pdf").arg(n);
        }
        printer_->setOutputFileName(file);
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer_.get())) return false;
    painter->setFont(font_);
    painter_ = std::move(painter);
    if (!printer_->outputFileName().isEmpty()) pdfFiles << printer_->outputFileName();
    return true;
}

double QtPrinter::ColumnX(int column) const {
    return (column > 1 ? column - 1 : 0) * metrics_->averageCharWidth();
}

void QtPrinter::NextLineFits() {
    if (y_ > 0 && y_ + metrics_->lineSpacing() > bottom_) {
        printer_->newPage();
        y_ = 0;
    }
}

bool QtPrinter::Print(const std::string& text) {
    if (!Open()) return false;
    if (text.empty()) return true;
    if (!Paint()) return false;
    NextLineFits();
    Advance();
    unmeasured_ = ToQt(text);
    painter_->drawText(QPointF(x_, y_ + metrics_->ascent()), unmeasured_);
    return true;
}

// A line's width is measured only when something follows it on the line (most lines are
// one text and their end).
void QtPrinter::Advance() {
    if (unmeasured_.isEmpty()) return;
    x_ += metrics_->horizontalAdvance(unmeasured_);
    unmeasured_.clear();
}

bool QtPrinter::TabTo(int column) {
    if (!Open()) return false;
    Advance();
    const double at = ColumnX(column);
    if (x_ > at + 0.5 && !EndLine()) return false;
    x_ = at;
    return true;
}

bool QtPrinter::EndLine() {
    if (!Open()) return false;
    y_ += metrics_->lineSpacing();
    x_ = 0;
    unmeasured_.clear();
    return true;
}

bool QtPrinter::NewPage() {
    if (!Open()) return false;
    if (painter_ && !printer_->newPage()) return false;
    x_ = y_ = 0;
    unmeasured_.clear();
    return true;
}

bool QtPrinter::EndDocument() {
    if (!open_) return true;
    bool ok = true;
    if (painter_) ok = painter_->end();
    painter_.reset();
    metrics_.reset();
    printer_.reset();
    open_ = false;
    return ok;
}

bool QtPrinter::SetFont(const PrinterFont& font) {
    if (!Open()) return false;
    QFont f(ToQt(font.name));
    if (font.pointSize > 0) f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    Advance();
    font_ = f;
    Measure();
    if (painter_) painter_->setFont(font_);
    return true;
}
