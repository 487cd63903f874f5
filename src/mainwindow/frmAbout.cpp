/*
 * Builds the about box from positions given in twips and converted to pixels. The constructor lays
 * out every control and then calls Form_Load. Form_Load fills the version, processor and memory
 * labels once for each box, under the hourglass. OK closes the box as accepted.
 */
#include "mainwindow/frmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "dialogs/qt_pictures.h"
#include "mainwindow/appwindow.h"
#include "mainwindow/sysfacts.h"
#include "platform/hourglass.h"

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About ZEL");
    setFont(ProgramFont());
    setFixedSize(TwipsToPixelsX(6375), TwipsToPixelsY(3030));
    setAutoFillBackground(true);
    UseLightGrey(this, QPalette::Window);
    // Each label is placed in twips, the design units, so the layout scales with the screen.
    auto label = [&](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(TwipsToPixelsX(x), TwipsToPixelsY(y), TwipsToPixelsX(w), TwipsToPixelsY(h));
        return l;
    };
    Picture1 = label("Picture1", "", 240, 240, 480, 480);
    Picture1->setPixmap(ProgramIconPicture());
    Label1 = label("Label1", QString::fromLatin1(kProductName) + " for WIN'95", 960, 240, 5100, 300);
    Label2 = label("Label2", "Catalogs for collectors.\nCopyright the Zelnora authors.", 960, 600, 5100, 500);
    Label2->setWordWrap(true);
    Line1 = new QFrame(this);
    Line1->setObjectName("Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The rule's height is 2 pixels rather than twips, which is the room a sunken line needs.
    Line1->setGeometry(TwipsToPixelsX(240), TwipsToPixelsY(1200), TwipsToPixelsX(5820), 2);
    lblVersion = label("lblVersion", "", 960, 1320, 5100, 260);
    Label3 = label("Label3", "Processor:", 960, 1620, 1100, 260);
    lblProcessor = label("lblProcessor", "", 2100, 1620, 4100, 260);
    Label4 = label("Label4", "Memory:", 960, 1920, 1100, 260);
    lblMemory = label("lblMemory", "", 2100, 1920, 4100, 260);
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdOK->setGeometry(TwipsToPixelsX(2580), TwipsToPixelsY(2400), TwipsToPixelsX(1215), TwipsToPixelsY(375));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    Form_Load();
}

void frmAbout::Form_Load() {
    CenterForm(this);
    // The hourglass stays up while the three system facts are read. HourglassOff follows the
    // reads, so each HourglassOn is paired.
    HourglassOn();
    lblVersion->setText(QString::fromStdString(RunningVersionText()));
    lblProcessor->setText(QString::fromStdString(RunningProcessorText()));
    lblMemory->setText(QString::fromStdString(RunningMemoryText()));
    HourglassOff();
}

void frmAbout::cmdOK_Click() { accept(); }
