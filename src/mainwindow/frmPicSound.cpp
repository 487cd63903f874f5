/*
 * Edits the wave and bitmap names kept in the last field of the entry on the screen. The
 * constructor fills each box only when GetWAVName or GetBMPName finds a name. Save checks both
 * trimmed names with CheckAttachNames; on a refusal it shows the message and stays open.
 * ShowPicSoundChooser stores the names through SavePicSound only when the dialog is accepted.
 */
#include "mainwindow/frmPicSound.h"

#include <QCloseEvent>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/qt_place.h"
#include "entry/attachments.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "storage/attachnames.h"

frmPicSound::frmPicSound(const EntryView& view, QWidget* parent) : QDialog(parent) {
    setObjectName("frmPicSound");
    setFont(ProgramFont());
    setWindowTitle("Edit Picture/Sound");
    setFixedSize(TwipsToPixelsX(6240), TwipsToPixelsY(1260));
    Label1 = new QLabel("Wave File:", this);
    Label1->setObjectName("Label1");
    Label1->move(TwipsToPixelsX(195), TwipsToPixelsY(240));
    txtWavFile = new QLineEdit(this);
    txtWavFile->setObjectName("txtWavFile");
    txtWavFile->setMaxLength(12);
    txtWavFile->setFrame(false);
    txtWavFile->setValidator(new AnsiValidator(txtWavFile));
    PlaceTwips(txtWavFile, 1440, 240, 2652, 288);
    Label2 = new QLabel("Bitmap:", this);
    Label2->setObjectName("Label2");
    Label2->move(TwipsToPixelsX(450), TwipsToPixelsY(720));
    txtBmpFile = new QLineEdit(this);
    txtBmpFile->setObjectName("txtBmpFile");
    txtBmpFile->setMaxLength(12);
    txtBmpFile->setFrame(false);
    txtBmpFile->setValidator(new AnsiValidator(txtBmpFile));
    PlaceTwips(txtBmpFile, 1440, 720, 2652, 288);
    btnOK = DialogButton(this, "btnOK", "&Save");
    PlaceTwips(btnOK, 4680, 120, 1332, 372);
    btnOK->setDefault(true);
    btnCancel = DialogButton(this, "btnCancel", "&Cancel");
    PlaceTwips(btnCancel, 4680, 600, 1332, 372);
    CenterForm(this);

    Text name;
    // The same name variable serves both lookups. A failed lookup leaves its box empty, whatever
    // name holds at that point.
    if (GetWAVName(view.FieldText(kMaxFieldNo), name) == 0) txtWavFile->setText(ToQt(name));
    if (GetBMPName(view.FieldText(kMaxFieldNo), name) == 0) txtBmpFile->setText(ToQt(name));
    connect(btnOK, &QPushButton::clicked, this, &frmPicSound::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmPicSound::btnCancel_Click);
}

// Both names are trimmed, so blanks around a name reach neither the check nor the store.
Text frmPicSound::WavName() const { return FromQt(txtWavFile->text().trimmed()); }
Text frmPicSound::BmpName() const { return FromQt(txtBmpFile->text().trimmed()); }

void frmPicSound::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtWavFile);
    Draw3DFrame(painter, txtBmpFile);
}

// Closing by the title bar counts as Cancel for gDialogCancelled.
void frmPicSound::closeEvent(QCloseEvent* e) {
    gDialogCancelled = true;
    QDialog::closeEvent(e);
}

void frmPicSound::btnOK_Click() {
    const std::string refusal = CheckAttachNames(WavName(), BmpName());
    if (!refusal.empty()) {
        MsgBox(refusal);
        return;
    }
    // gDialogCancelled is cleared only after both names pass the check.
    gDialogCancelled = false;
    accept();
}

void frmPicSound::btnCancel_Click() {
    gDialogCancelled = true;
    reject();
}

void ShowPicSoundChooser(EntryView& view, QWidget* parent) {
    frmPicSound form(view, parent);
    // A closed or cancelled dialog stores nothing. The names are read from the form before it is
    // destroyed when this function returns.
    if (form.exec() != QDialog::Accepted) return;
    SavePicSound(view, form.WavName(), form.BmpName());
}
