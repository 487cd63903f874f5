#include "platform/qt_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <cups/cups.h>

#include "platform/qt_text.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"

namespace {

// The default font's sizes, in tenths of a point: at most 10 points, at least a tenth.
constexpr int kDefaultTenths = 100;
constexpr int kSmallestTenths = 1;
// Room for the rounding of positions added up down and across a sheet (device pixels).
constexpr double kSlack = 0.5;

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

bool Shows(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

// The step from one column to the next: a digit's advance, which in a fixed-pitch font
// is every character's.
double ColumnWidth(const QFontMetricsF& metrics) { return metrics.horizontalAdvance(QLatin1Char('0')); }

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// True when a file (or a link, or anything else) has that name.
bool Taken(const QString& path) {
    struct stat st;
    return ::lstat(LocalPath(path).c_str(), &st) == 0;
}

// The first name not taken of base, then base without ".pdf" followed by -2.pdf, -3.pdf...
QString FreeName(const QString& base) {
    if (!Taken(base)) return base;
    const QString stem = base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? base.left(base.size() - 4) : base;
    QString name;
    for (int n = 2; Taken(name = stem + QStringLiteral("-%1.pdf").arg(n)); ++n) {
    }
    return name;
}

// Creates a fresh empty file beside target, with the permissions of the file it replaces,
// or those a new file there gets; its path, or "" when it cannot be made.
QString TempFileBeside(const QString& target) {
    std::string pattern = LocalPath(target) + ".~XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st;
    if (::stat(LocalPath(target).c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    ::close(fd);
    return QFile::decodeName(pattern.c_str());
}

// Creates a fresh empty file in the temporary folder for a document that a print queue
// is to take; its path, or "" when it cannot be made. The name has no extension: one in
// ".pdf" would make Qt's queue printer a PDF writer.
QString SpoolFile() {
    std::string pattern = LocalPath(QDir::temp().filePath(QStringLiteral("zel-print-XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return QFile::decodeName(pattern.c_str());
}

// The document's file takes the next part of the document: Qt writes it when the document
// begins, at each further sheet (the sheet before it) and at the end. A test fails such a
// write here as a full disk fails Qt's own (storage/faultpoints.h).
bool FileTakesMore() { return FaultCheck(FaultOp::Write) == 0; }

// Writes what the system holds of a file (or, with flags O_DIRECTORY, of a folder's
// entries) to the disk; true when it is there.
bool Synced(const std::string& path, int flags) {
    if (FaultCheck(FaultOp::Sync) != 0) return false;
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Reads exactly n bytes at pos.
bool ReadAt(int fd, off_t pos, char* buf, size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, buf, n, pos);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buf += got;
        n -= static_cast<size_t>(got);
        pos += got;
    }
    return true;
}

// Where Qt's queue printer keeps the job options of the print dialog: option names and
// values, one after the other.
constexpr auto kQueueJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Hands the whole document file to the print queue its printer was made for, with the job
// settings that Qt's own queue printing gives a document (paper, copies, sides,
// orientation, the dialog's job options); true when the queue took the job. A stopped
// queue takes and holds it; a queue that refuses jobs, or that is gone, takes none.
bool QueueTakes(const QPrinter& doc, const QString& file) {
    const QByteArray queue = doc.printerName().section(u'/', 0, 0).toLocal8Bit();  // without the instance
    if (queue.isEmpty()) return false;
    int count = 0;
    cups_option_t* options = nullptr;
    auto add = [&](const QByteArray& name, const QByteArray& value) {
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    };
    add("media", doc.pageLayout().pageSize().key().toLocal8Bit());
    if (doc.copyCount() > 1) {
        add("copies", QByteArray::number(doc.copyCount()));
        if (doc.collateCopies()) add("Collate", "True");
    }
    const bool portrait = doc.pageLayout().orientation() == QPageLayout::Portrait;
    switch (doc.duplex()) {
        case QPrinter::DuplexNone: add("sides", "one-sided"); break;
        case QPrinter::DuplexAuto: add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"); break;
        case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
        case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    }
    if (!portrait) add("landscape", "");
    const QStringList chosen = doc.printEngine()->property(kQueueJobOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) add(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), LocalPath(file).c_str(),
                                   doc.docName().toLocal8Bit().constData(), count, options);
    cupsFreeOptions(count, options);
    return job > 0;
}

}  // namespace

bool PdfFileIsWhole(const QString& path) {
    const int fd = ::open(LocalPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool whole = false;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // The end Qt writes is "startxref\n", at most 20 digits, a blank, "\n%%EOF\n".
        std::string tail(static_cast<size_t>(std::min<off_t>(st.st_size, 64)), '\0');
        if (ReadAt(fd, st.st_size - static_cast<off_t>(tail.size()), tail.data(), tail.size())) {
            const std::string_view end(tail);
            constexpr std::string_view kEof = "\n%%EOF\n", kStart = "startxref\n";
            const size_t start = end.rfind(kStart);
            if (end.ends_with(kEof) && start != std::string_view::npos) {
                std::string_view number = end.substr(start + kStart.size());
                number.remove_suffix(kEof.size());
                if (number.ends_with(' ')) number.remove_suffix(1);
                uint64_t at = 0;
                const auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), at);
                char xref[4];
                whole = ec == std::errc() && stop == number.data() + number.size() && !number.empty() &&
                        at + sizeof xref <= static_cast<uint64_t>(st.st_size) &&
                        ReadAt(fd, static_cast<off_t>(at), xref, sizeof xref) &&
                        std::string_view(xref, sizeof xref) == "xref";
            }
        }
    }
    ::close(fd);
    return whole;
}

QFont DefaultPrinterFont() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(kDefaultTenths / 10.0);
    return f;
}

std::unique_ptr<QPrinter> MakeQPrinter() { return std::make_unique<QPrinter>(QPrinter::HighResolution); }

QtPrinter::QtPrinter() : QtPrinter(MakeQPrinter) {}

QtPrinter::QtPrinter(QPrinterMaker make)
    : make_(make ? std::move(make) : MakeQPrinter), setup_(make_()), font_(DefaultPrinterFont()) {
    // Without an installed printer, Qt prints to a PDF file it has no name for: the setup
    // proposes one in the home folder, as its dialog would, so that printing goes there
    // before the dialog was ever opened.
    if (setup_->outputFormat() == QPrinter::PdfFormat && setup_->outputFileName().isEmpty()) {
        base_ = QDir::home().filePath(QStringLiteral("print.pdf"));
        ProposeNextFile();
    }
}

QtPrinter::~QtPrinter() { EndDocument(); }

void QtPrinter::SetupChosen() {
    const QString named = setup_->outputFileName();
    // A name typed into the dialog starts the numbering of the run afresh; the proposed
    // one keeps it.
    if (!named.isEmpty() && named != proposed_) base_ = named;
    confirmed_ = true;
    if (open_ && !painter_) Close();
}

void QtPrinter::SetPdfOutput(const QString& path) {
    setup_->setOutputFormat(QPrinter::PdfFormat);
    setup_->setOutputFileName(path);
    SetupChosen();
}

void QtPrinter::ProposeNextFile() {
    proposed_ = FreeName(base_);
    setup_->setOutputFileName(proposed_);
    confirmed_ = false;
}

QtPrinter::Fit QtPrinter::FitTo(const QPrinter& printer) const {
    Fit fit;
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    fit.bottom = area.height();
    fit.font = font_;
    if (!fontChosen_ && (pageLines_ > 0 || pageColumns_ > 0))
        fit.font.setPointSizeF(PageFittingTenths(printer, area.size()) / 10.0);
    fit.metrics = std::make_unique<QFontMetricsF>(fit.font, &printer);
    fit.column = ColumnWidth(*fit.metrics);
    // Lines come closer than the font's own spacing when a page needs it, never so close
    // that they overlap.
    const double height = fit.metrics->height();
    const double own = std::max(height, fit.metrics->lineSpacing());
    fit.pitch = pageLines_ > 0 ? std::clamp(fit.bottom / pageLines_, height, own) : own;
    return fit;
}

int QtPrinter::PageFittingTenths(const QPrinter& printer, const QSizeF& area) const {
    QFont font = font_;
    auto measures = [&](int tenths) {
        font.setPointSizeF(tenths / 10.0);
        return QFontMetricsF(font, &printer);
    };
    auto fits = [&](int tenths) {
        const QFontMetricsF m = measures(tenths);
        return m.height() * pageLines_ <= area.height() + kSlack && ColumnWidth(m) * pageColumns_ <= area.width() + kSlack;
    };
    if (fits(kDefaultTenths)) return kDefaultTenths;
    // Height and width grow about in step with the size, so the first guess is close; the
    // rounding of the font's measures at small sizes is settled a tenth at a time.
    const QFontMetricsF full = measures(kDefaultTenths);
    double scale = 1;
    if (pageLines_ > 0) scale = std::min(scale, area.height() / (full.height() * pageLines_));
    if (pageColumns_ > 0) scale = std::min(scale, area.width() / (ColumnWidth(full) * pageColumns_));
    int tenths = static_cast<int>(std::floor(kDefaultTenths * scale));
    tenths = std::clamp(tenths, kSmallestTenths, kDefaultTenths - 1);
    while (tenths > kSmallestTenths && !fits(tenths)) --tenths;
    while (tenths < kDefaultTenths - 1 && fits(tenths + 1)) ++tenths;
    return tenths;
}

int QtPrinter::LinesOn(const Fit& fit) {
    const double room = fit.bottom + kSlack - fit.metrics->height();
    return room < 0 ? 1 : static_cast<int>(std::floor(room / fit.pitch)) + 1;
}

int QtPrinter::SheetLines() const {
    if (printer_) return LinesOn(fit_);
    return LinesOn(FitTo(*NextPrinter()));
}

QFont QtPrinter::SheetFont() const { return printer_ ? fit_.font : FitTo(*NextPrinter()).font; }

std::unique_ptr<QPrinter> QtPrinter::NextPrinter() const {
    std::unique_ptr<QPrinter> next = make_();
    CarrySettings(*setup_, *next);
    next->setDocName(QStringLiteral("ZEL"));
    return next;
}

bool QtPrinter::Open() {
    if (open_) return true;
    printer_ = NextPrinter();
    open_ = true;
    x_ = y_ = 0;
    unmeasured_.clear();
    sheetDue_ = false;
    Measure();
    return true;
}

void QtPrinter::Measure() {
    fit_ = FitTo(*printer_);
    if (painter_) painter_->setFont(fit_.font);
}

bool QtPrinter::Fits(double y) const { return y + fit_.metrics->height() <= fit_.bottom + kSlack; }

// The painter starts with the first mark on the sheet, so that a document with nothing
// printed prints nothing and makes no file.
bool QtPrinter::Paint() {
    const QString named = setup_->outputFileName();
    if (!named.isEmpty()) {
        if (base_.isEmpty()) base_ = named;  // a setup changed without the dialog
        target_ = confirmed_ || !Taken(named) ? named : FreeName(base_);
        temp_ = TempFileBeside(target_);
        if (temp_.isEmpty()) return Fail();
        printer_->setOutputFileName(temp_);
    } else if (printer_->outputFormat() == QPrinter::NativeFormat) {
        // A print queue's document, on the queue the setup names: when that queue is gone,
        // Qt has made the printer on another one, or on none.
        if (printer_->printerName().isEmpty() || printer_->printerName() != setup_->printerName()) return Fail();
        spool_ = SpoolFile();
        if (spool_.isEmpty()) return Fail();
        printer_->setOutputFileName(spool_);
    }
    if (!FileTakesMore()) return Fail();
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer_.get())) return Fail();
    painter->setFont(fit_.font);
    painter_ = std::move(painter);
    return true;
}

bool QtPrinter::Ink() {
    if (!painter_) {
        if (!Paint()) return false;
    } else if (sheetDue_ && !(FileTakesMore() && printer_->newPage())) {
        return Fail();
    }
    sheetDue_ = false;
    return true;
}

double QtPrinter::ColumnX(int column) const {
    return (column > 1 ? column - 1 : 0) * fit_.column;
}

bool QtPrinter::Print(const std::string& text) {
    if (!Open()) return false;
    if (text.empty()) return true;
    Advance();
    unmeasured_ = ToQt(text);
    if (!Shows(text)) return true;
    if (!Ink()) return false;
    painter_->drawText(QPointF(x_, y_ + fit_.metrics->ascent()), unmeasured_);
    return true;
}

// A line's width is measured only when something follows it on the line (most lines are
// one text and their end).
void QtPrinter::Advance() {
    if (unmeasured_.isEmpty()) return;
    x_ += fit_.metrics->horizontalAdvance(unmeasured_);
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
    y_ += fit_.pitch;
    x_ = 0;
    unmeasured_.clear();
    // The next line does not fit: the printer goes on at the top of a new sheet.
    if (!Fits(y_)) {
        y_ = 0;
        sheetDue_ = true;
    }
    return true;
}

// A page break right after the printer went on to a new sheet of its own, with nothing
// shown there yet, starts no further sheet.
bool QtPrinter::NewPage() {
    if (!Open()) return false;
    x_ = y_ = 0;
    unmeasured_.clear();
    sheetDue_ = true;
    return true;
}

bool QtPrinter::Close(bool keep) {
    bool ok = true;
    if (painter_) {
        const bool ended = !keep || FileTakesMore();  // the last sheet and the file's end
        ok = painter_->end() && ended;
    }
    painter_.reset();
    const std::unique_ptr<QPrinter> document = std::move(printer_);
    fit_ = Fit{};
    open_ = false;
    documentFile_.clear();
    if (!temp_.isEmpty()) {
        ok = ok && keep && PdfFileIsWhole(temp_) && Synced(LocalPath(temp_), 0) && PutFileInPlace();
        if (!ok) ::unlink(LocalPath(temp_).c_str());
        temp_.clear();
    } else if (!spool_.isEmpty()) {
        ok = ok && keep && PdfFileIsWhole(spool_) && QueueTakes(*document, spool_);
        ::unlink(LocalPath(spool_).c_str());
        spool_.clear();
    }
    return ok;
}

bool QtPrinter::PutFileInPlace() {
    int err = 0;
    if (confirmed_) {
        err = FaultCheck(FaultOp::Rename);
        if (err == 0 && ::rename(LocalPath(temp_).c_str(), LocalPath(target_).c_str()) != 0) err = errno;
    } else {
        // A file that took the proposed name meanwhile stays; the document takes the next
        // name free.
        for (int tries = 0; (err = RenameNoReplace(LocalPath(temp_), LocalPath(target_))) == EEXIST && tries < 100;
             ++tries)
            target_ = FreeName(base_);
    }
    if (err != 0) return false;
    // The new name lasts a crash once the folder is on the disk (should that fail, the
    // file is whole all the same).
    Synced(LocalPath(QFileInfo(target_).absolutePath()), O_DIRECTORY);
    pdfFiles << target_;
    documentFile_ = target_.toStdString();
    ProposeNextFile();
    return true;
}

bool QtPrinter::Fail() {
    Close(false);
    return false;
}

bool QtPrinter::EndDocument() {
    if (open_) return Close();
    documentFile_.clear();  // no document ended
    return true;
}

// The font is kept for what follows: in the open document at once, else from the next
// document on, which is made on the setup of its own time.
bool QtPrinter::SetFont(const PrinterFont& font) {
    QFont f(ToQt(font.name));
    if (font.pointSize > 0) f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    if (open_) Advance();
    font_ = f;
    fontChosen_ = true;
    if (open_) Measure();
    return true;
}

void QtPrinter::SetPageLines(int lines) { Resize(pageLines_, lines); }

void QtPrinter::SetPageColumns(int columns) { Resize(pageColumns_, columns); }

void QtPrinter::Resize(int& measure, int value) {
    value = std::max(value, 0);
    if (value == measure) return;
    measure = value;
    if (!open_) return;
    Advance();
    Measure();
}
