/*
 * Edits the macro texts of the Alt keys. The combo box lists MacroKeyCaptions, and choosing an
 * item loads that key's typed text into the line edit. Save stores the line edit's text under the
 * chosen index. Exit only rejects the dialog, so an edit not saved first is dropped.
 */
#include "mainwindow/frmEditMacro.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/qt_place.h"
#include "entry/macros.h"
#include "platform/qt_text.h"
#include "storage/macrotext.h"

frmEditMacro::frmEditMacro(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEditMacro");
    setFont(ProgramFont());
    setWindowTitle("Edit Macro");
    setFixedSize(TwipsToPixelsX(6540), TwipsToPixelsY(2760));
    Label1 = new QLabel("Macro Text", this);
    Label1->setObjectName("Label1");
    Label1->move(TwipsToPixelsX(240), TwipsToPixelsY(240));
    txtMacroText = new QLineEdit(this);
    txtMacroText->setObjectName("txtMacroText");
    // The length cap and the validator limit what can be typed before it reaches SaveMacro.
    txtMacroText->setMaxLength(kMacroTextMax);
    // The line edit has no frame of its own; paintEvent draws a 3D frame around it instead.
    txtMacroText->setFrame(false);
    txtMacroText->setValidator(new AnsiValidator(txtMacroText));
    PlaceTwips(txtMacroText, 240, 600, 6012, 288);
    cboKeys = new QComboBox(this);
    cboKeys->setObjectName("cboKeys");
    cboKeys->move(TwipsToPixelsX(240), TwipsToPixelsY(1080));
    cboKeys->setFixedWidth(TwipsToPixelsX(1455));
    cmdSave = DialogButton(this, "cmdSave", "&Save");
    PlaceTwips(cmdSave, 3000, 1920, 972, 372);
    cmdOK = DialogButton(this, "cmdOK", "&Exit");
    PlaceTwips(cmdOK, 4320, 1920, 972, 372);
    cmdOK->setDefault(true);  // Enter exits; Escape closes the dialog as well
    CenterForm(this);

    for (const std::string& caption : MacroKeyCaptions()) cboKeys->addItem(ToQt(caption));
    connect(cboKeys, &QComboBox::currentIndexChanged, this, &frmEditMacro::cboKeys_Click);
    // The box already stands at index 0 after its first item is added, so setCurrentIndex(0) emits
    // nothing. The handler is therefore called by hand to load the first key's text.
    cboKeys->setCurrentIndex(0);
    cboKeys_Click(0);
    connect(cmdSave, &QPushButton::clicked, this, &frmEditMacro::cmdSave_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditMacro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtMacroText->setFocus();
}

void frmEditMacro::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtMacroText);
}

void frmEditMacro::cboKeys_Click(int index) { txtMacroText->setText(ToQt(MacroTypedText(index))); }

void frmEditMacro::cmdSave_Click() { SaveMacro(cboKeys->currentIndex(), FromQt(txtMacroText->text())); }

void ShowMacroEditor(QWidget* parent) {
    frmEditMacro form(parent);
    form.exec();
}
