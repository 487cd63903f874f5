#include "reports/qt_reportdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>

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

int QtReportDialogs::GetFont(FontPick& pick) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, choice_, QApplication::activeWindow(), QStringLiteral("Font"));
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
