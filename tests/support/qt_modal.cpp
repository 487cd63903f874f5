/*
 * Answers modal windows from the event loop in Qt form tests. Then queues an answer and starts a 1
 * ms timer. Each Tick runs the front answer only once a visible modal window is active (of the
 * wanted objectName, if one was given), and the timer stops when the queue is empty. Click and Box
 * are answers built on Then. ClickButton fails the running test when the named button is missing.
 */
#include "qt_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

ModalAnswers::ModalAnswers() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

ModalAnswers::~ModalAnswers() { timer_.stop(); }

ModalAnswers& ModalAnswers::Then(std::function<void(QWidget*)> answer, const char* windowName) {
    queue_.push_back({std::move(answer), windowName ? QString::fromLatin1(windowName) : QString()});
    timer_.start();
    return *this;
}

ModalAnswers& ModalAnswers::Click(const char* buttonName, const char* windowName) {
    return Then([name = QString::fromLatin1(buttonName)](QWidget* w) { ClickButton(w, name.toLatin1().constData()); },
                windowName);
}

// QVERIFY2 fails the test and returns from the answer if the window is not a QMessageBox or lacks
// that button.
ModalAnswers& ModalAnswers::Box(QMessageBox::StandardButton button, QString* text) {
    return Then([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY2(box, "the modal window is not a message box");
        if (text) *text = box->text();
        QAbstractButton* b = box->button(button);
        QVERIFY2(b, "the message box lacks that button");
        b->click();
    });
}

// The answer is taken off the queue before it runs. Running it can open a nested modal loop in
// which later ticks fire, and the same answer must not run twice there.
void ModalAnswers::Tick() {
    if (queue_.empty()) {
        timer_.stop();
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (!queue_.front().windowName.isEmpty() && w->objectName() != queue_.front().windowName) return;
    auto answer = std::move(queue_.front().answer);
    queue_.pop_front();
    answered << QString::fromLatin1(w->metaObject()->className());
    answer(w);
}

// The button is looked up by objectName among all the window's children.
void ClickButton(QWidget* window, const char* buttonName) {
    auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
    QVERIFY2(b, buttonName);
    b->click();
}
