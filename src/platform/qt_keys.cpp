/*
 * Turns a stored macro into keystroke events posted to this object and, as each one is delivered,
 * sends a key press and release to the widget that has the focus. pending_ counts strokes that are
 * posted but not yet finished, so Busy stays true until the last one is handled. The constructor
 * installs this object as the key sender, and the destructor uninstalls it only if it is still the
 * one installed.
 */
#include "platform/qt_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/qt_text.h"
#include "storage/macrotext.h"

namespace {

// Registered once, so event() can tell stroke events from every other event by this type.
const QEvent::Type kStrokeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class StrokeEvent final : public QEvent {
public:
    explicit StrokeEvent(MacroStroke s) : QEvent(kStrokeEvent), stroke(s) {}
    MacroStroke stroke;
};

// The Qt key and text of one keystroke.
void KeyOf(const MacroStroke& s, int& key, QString& text) {
    text.clear();
    if (s.key == MacroKey::None) {
        text = ToQt(Text(1, static_cast<char>(s.ch)));
        // Qt key codes for letters are uppercase, so 'a' gives the key 'A' with the text "a".
        const QChar c = text.at(0).toUpper();
        key = c.unicode();
        return;
    }
    if (int f = s.FunctionKey()) {
        key = Qt::Key_F1 + f - 1;
        return;
    }
    switch (s.key) {
    case MacroKey::Enter: key = Qt::Key_Return; text = "\r"; break;
    case MacroKey::Tab: key = Qt::Key_Tab; text = "\t"; break;
    case MacroKey::Escape: key = Qt::Key_Escape; text = QString(QChar(0x1B)); break;
    case MacroKey::Backspace: key = Qt::Key_Backspace; text = "\b"; break;
    case MacroKey::Delete: key = Qt::Key_Delete; break;
    case MacroKey::Home: key = Qt::Key_Home; break;
    case MacroKey::End: key = Qt::Key_End; break;
    case MacroKey::Left: key = Qt::Key_Left; break;
    case MacroKey::Right: key = Qt::Key_Right; break;
    case MacroKey::Up: key = Qt::Key_Up; break;
    case MacroKey::Down: key = Qt::Key_Down; break;
    // A key of 0 makes event() drop the stroke without sending anything.
    default: key = 0; break;
    }
}

}  // namespace

QtKeys::QtKeys() { InstallKeys(this); }

QtKeys::~QtKeys() {
    if (&Keys() == this) InstallKeys(nullptr);
}

void QtKeys::SendKeys(const Text& stored) {
    for (const MacroStroke& s : MacroKeystrokes(stored)) {
        ++pending_;
        QCoreApplication::postEvent(this, new StrokeEvent(s));
    }
}

bool QtKeys::event(QEvent* e) {
    if (e->type() != kStrokeEvent) return QObject::event(e);
    // The count goes down before any early return, so a dropped stroke still clears Busy.
    --pending_;
    const MacroStroke s = static_cast<StrokeEvent*>(e)->stroke;
    QWidget* target = QApplication::focusWidget();
    if (!target) return true;
    int key = 0;
    QString text;
    KeyOf(s, key, text);
    if (key == 0) return true;
    // The pending count stays above zero while the key is handled, so a key of a macro
    // never starts another macro.
    ++pending_;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    // The release goes to whichever widget holds the focus after the press.
    if (QWidget* now = QApplication::focusWidget()) target = now;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
    --pending_;
    return true;
}
