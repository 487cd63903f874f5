/*
 * Shows the splash picture in a frameless dialog sized to the picture. The dialog ends as accepted
 * on the first of a mouse release, a key press or the tick of its single-shot timer. Form_Load
 * sets 7000 ms, but a caller may set another interval before exec, because the timer starts only
 * in showEvent.
 */
#include "mainwindow/frmStart.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "dialogs/qt_formkit.h"
#include "dialogs/qt_pictures.h"

frmStart::frmStart(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmStart");
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setPixmap(SplashPicture());
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setStyleSheet("background: black");
    Picture1->setGeometry(0, 0, TwipsToPixelsX(9630), TwipsToPixelsY(7230));
    // The label fills the window, so releases on it arrive through eventFilter rather than
    // mouseReleaseEvent.
    Picture1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmStart::Timer1_Timer);
    Form_Load();
}

void frmStart::Form_Load() {
    setFixedSize(Picture1->size());
    CenterForm(this);
    Timer1->setInterval(7000);
}

void frmStart::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Timer1->start();
}

void frmStart::Form_Click() { done(Accepted); }
void frmStart::Form_KeyDown() { done(Accepted); }
void frmStart::Picture1_Click() { done(Accepted); }
void frmStart::Timer1_Timer() { done(Accepted); }

void frmStart::mouseReleaseEvent(QMouseEvent*) { Form_Click(); }

void frmStart::keyPressEvent(QKeyEvent*) { Form_KeyDown(); }

bool frmStart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        Picture1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
