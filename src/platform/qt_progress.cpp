#include "platform/qt_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/qt_keyforward.h"
#include "platform/qt_passivewindow.h"
#include "platform/qt_text.h"
#include "storage/globals.h"

namespace {

// The window the gauge stands over: the one that has the keyboard, else the dialog that runs
// the command, else the main window.
QWidget* GaugeOwner() {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window) return w;
    return nullptr;
}

}  // namespace

frmGauge::frmGauge() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint) {
    setObjectName("frmGauge");
    setWindowModality(Qt::ApplicationModal);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel("0%", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("50%", this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignHCenter);
    Label3 = new QLabel("100%", this);
    Label3->setObjectName("Label3");
    Label3->setAlignment(Qt::AlignRight);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setMinimumWidth(300);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setAlignment(Qt::AlignHCenter);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    // Keys typed ahead while the loop runs must not press it (a blank would): Escape and a
    // click do.
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(Gauge1, 1, 0, 1, 3);
    grid->addWidget(lblMessage, 2, 0, 1, 3);
    grid->addWidget(cmdCancel, 3, 1, Qt::AlignHCenter);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGauge::cmdCancel_Click);
}

void frmGauge::cmdCancel_Click() { gGaugeCancel = true; }

void frmGauge::reject() {
    if (cmdCancel->isEnabled()) cmdCancel_Click();
}

void frmGauge::keyPressEvent(QKeyEvent* e) {
    // Escape and Cancel's access key press Cancel; every other key is the window's under it.
    const bool escape = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
    if (escape || QKeySequence(e->keyCombination()) == QKeySequence::mnemonic(cmdCancel->text())) {
        reject();
        return;
    }
    e->ignore();
}

void frmGauge::closeEvent(QCloseEvent* e) {
    // Only CloseGauge ends the window; the close box counts as Cancel.
    reject();
    e->ignore();
}

QtProgress::~QtProgress() { Close(); }

void QtProgress::Open(int maximum, const std::string& message, bool cancellable) {
    Close();
    window_ = new frmGauge;
    window_->Gauge1->setRange(1, maximum < 1 ? 1 : maximum);
    window_->Gauge1->setValue(1);
    window_->lblMessage->setText(ToQt(message));
    window_->cmdCancel->setEnabled(cancellable);
    // Where the keys typed meanwhile reach the program, the gauge takes no keyboard: the
    // keys stay with the window they were typed at, and wait until the run is done (Escape
    // and Alt+C are still the gauge's). It stands over that window: a window manager keeps
    // it above.
    if (KeyForwarding::Running()) MakePassiveWindow(window_);
    if (QWidget* owner = GaugeOwner()) {
        window_->winId();
        window_->windowHandle()->setTransientParent(owner->windowHandle());
    }
    window_->adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->geometry();
        window_->move(r.x() + (r.width() - window_->width()) / 2, r.y() + (r.height() - window_->height()) / 2);
    }
    window_->show();
}

void QtProgress::SetValue(int value) {
    if (!window_) return;
    QProgressBar* bar = window_->Gauge1;
    bar->setValue(value < bar->minimum() ? bar->minimum() : value > bar->maximum() ? bar->maximum() : value);
}

void QtProgress::Close() {
    if (!window_) return;
    window_->hide();
    delete window_;
    window_ = nullptr;
}
