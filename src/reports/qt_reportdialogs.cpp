#include "reports/qt_reportdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <climits>
#include <cstdlib>

#include "platform/qt_printer.h"
#include "platform/qt_text.h"
#include "reports/frmRTitle.h"

QtReportDialogs::QtReportDialogs(QtPrinter& printer) : printer_(printer), choice_(DefaultPrinterFont()) {}

bool QtReportDialogs::AskTitle(Text& title) {
    frmRTitle form(QApplication::activeWindow());
    gDialogCancelled = true;
    form.exec();
    if (gDialogCancelled) return false;
    title = FromQt(form.txtRptTitle->text());
    return true;
}

namespace {

// The font named by the face of its family that has its weight and slant, so that the font
// dialog starts on that face: given a font without a face name, the dialog picks a face
// of its own (for DejaVu Sans Mono, the Oblique one).
QFont WithItsFace(QFont font) {
    if (!font.styleName().isEmpty()) return font;
    const QString family = QFontInfo(font).family();
    QString face;
    int nearest = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        // An oblique face counts as slanted (QFontDatabase::italic answers false for it).
        const QFont candidate = QFontDatabase::font(family, style, 10);
        if (candidate.italic() != font.italic()) continue;
        const int off = std::abs(candidate.weight() - font.weight());
        if (off < nearest) {
            nearest = off;
            face = style;
        }
    }
    if (!face.isEmpty()) font.setStyleName(face);
    return font;
}

}  // namespace

int QtReportDialogs::GetFont(FontPick& pick) {
    bool ok = false;
    const QFont f =
        QFontDialog::getFont(&ok, WithItsFace(choice_), QApplication::activeWindow(), QStringLiteral("Font"));
    if (!ok) return 0;
    choice_ = f;
    pick.face = FromQt(f.family());
    pick.weight = f.weight();
    pick.italic = f.italic();
    pick.underline = f.underline();
    const int size = f.pointSize() > 0 ? f.pointSize() : 10;
    return size;
}

void QtReportDialogs::PrintSetup() {
    QPrintDialog dialog(&printer_.Setup(), QApplication::activeWindow());
    // Printer and page set-up only: every report prints whole, so no page range is offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // A setup dialog: its confirm button keeps the settings and prints nothing.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("&OK"));
    if (dialog.exec() == QDialog::Accepted) printer_.SetupChosen();
}
