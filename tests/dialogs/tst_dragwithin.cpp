// Text dragged with the mouse onto a box for digits, as a user drags it: within the box
// itself, and from another box. The drags run in this program itself: it chooses Qt's
// minimal platform, which carries a drag out in the process (the offscreen platform of the
// other form tests ends every drag at once, so that no drop there ever comes from a box).
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "dialogs/qt_formkit.h"
#include "support/qt_zelcase.h"

namespace {

// Sends a mouse event with the left button as the one pressed or released, at a point of
// box, to the object to (the box, or the window, where a drag in progress reads the mouse).
void SendMouse(QObject* to, QWidget* box, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, box->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

// Counts the drop events a box receives, and those of text dragged from the box itself (a
// drop the box's paste rules pass on reaches the box twice).
class DropCount final : public QObject {
public:
    explicit DropCount(QLineEdit* box) : box_(box) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Drop) {
            ++drops;
            if (static_cast<QDropEvent*>(e)->source() == box_) ++fromItself;
        }
        return false;
    }
    int drops = 0;
    int fromItself = 0;

private:
    QLineEdit* box_;
};

}  // namespace

class DragWithinTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    // A two-digit box holding 64 (the layout editor's length box): its number dragged within
    // it, which it cannot take a second time, is left to the box, which keeps its text
    // without a beep; the same number dragged from another box is refused with a beep.
    // Dragging needs the boxes to allow it (Qt's boxes do not by default).
    void aNumberDraggedWithinItsBoxIsLeftToTheBox() {
        QWidget window;
        window.resize(300, 60);
        auto* box = new QLineEdit(&window);
        box->setGeometry(10, 10, 100, 24);
        TakeDigitsOnly(box, 2);
        auto* other = new QLineEdit(&window);
        other->setGeometry(150, 10, 100, 24);
        for (QLineEdit* b : {box, other}) b->setDragEnabled(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct Case {
            const char* what;
            QLineEdit* from;
            bool itself;  // the box's own text
            int beeps;
        };
        const Case cases[] = {{"within the box", box, true, 0}, {"from another box", other, false, 1}};
        for (const Case& c : cases) {
            box->setText("64");
            other->setText("64");
            c.from->setFocus();
            c.from->selectAll();
            DropCount count(box);
            const int beeps = env->msgs.beeps;
            // Once the drag runs, the mouse moves onto the box's end and lets go there.
            const QPoint drop(box->width() - 4, box->height() / 2);
            QTimer::singleShot(0, this, [&] {
                for (const QPoint at : {drop - QPoint(1, 0), drop})
                    SendMouse(window.windowHandle(), box, QEvent::MouseMove, at, Qt::LeftButton);
                SendMouse(window.windowHandle(), box, QEvent::MouseButtonRelease, drop, Qt::NoButton);
            });
            // Pressed on the selected text and moved on: the drag begins.
            const QPoint press(4, c.from->height() / 2);
            SendMouse(c.from, c.from, QEvent::MouseButtonPress, press, Qt::LeftButton);
            SendMouse(c.from, c.from, QEvent::MouseMove, press + QPoint(QApplication::startDragDistance() + 5, 0),
                      Qt::LeftButton);
            QVERIFY2(count.drops > 0, c.what);
            QVERIFY2((count.fromItself > 0) == c.itself, c.what);
            QVERIFY2(box->text() == "64", c.what);
            QVERIFY2(env->msgs.beeps - beeps == c.beeps, c.what);
            // The drag hands the release on to the window afterwards: gone before the next.
            QCoreApplication::sendPostedEvents();
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    QApplication app(argc, argv);
    DragWithinTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dragwithin.moc"
