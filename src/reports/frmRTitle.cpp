/*
 * Builds the report title dialog and maps its exits onto gDialogCancelled. OK with a non-empty
 * title clears the flag and accepts. No Title, Escape and the close box set the flag and reject.
 * Either way the caller reads txtRptTitle after exec returns.
 */
#include "reports/frmRTitle.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "platform/messages.h"
#include "storage/globals.h"

frmRTitle::frmRTitle(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRTitle");
    setWindowTitle("Report Title");
    setFont(ProgramFont());
    Label1 = new QLabel("Enter Report Title:", this);
    Label1->setObjectName("Label1");
    txtRptTitle = new QLineEdit(this);
    txtRptTitle->setObjectName("txtRptTitle");
    txtRptTitle->setFrame(false);
    txtRptTitle->setMaxLength(130);
    // The validator filters typed text on top of the 130-character cap.
    txtRptTitle->setValidator(new AnsiValidator(txtRptTitle));
    txtRptTitle->setMinimumWidth(TwipsToPixelsX(5200));
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&No Title");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setSpacing(12);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(txtRptTitle, 1, 0, 1, 2);
    grid->addWidget(cmdOK, 2, 0);
    grid->addWidget(cmdCancel, 2, 1);
    connect(cmdOK, &QPushButton::clicked, this, &frmRTitle::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRTitle::cmdCancel_Click);
    adjustSize();
    CenterForm(this);
}

void frmRTitle::cmdOK_Click() {
    // An empty title keeps the dialog open, so the only way on without a title is the No Title
    // button.
    if (txtRptTitle->text().isEmpty()) {
        MsgBox("Please enter a title. Press CANCEL for no title.");
        return;
    }
    // Cleared explicitly because the flag is shared, and No Title here or Cancel in Report Setup
    // leaves it true.
    gDialogCancelled = false;
    done(Accepted);
}

void frmRTitle::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close box count as No Title.
void frmRTitle::reject() { cmdCancel_Click(); }

// The title box is frameless, so its 3D frame is drawn here after the default painting.
void frmRTitle::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtRptTitle);
}
