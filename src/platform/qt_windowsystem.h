// The one place that uses Qt's private window-system interface (Debian's
// qt6-base-private-dev). Qt reads the window system's events in batches and delivers them
// later, one at a time and in order; a key opens a modal window whose own loop delivers the
// keys after it. Only at delivery is it known which window a key can reach, so the key layer
// (qt_keyforward) watches input there: it sees every key before Qt hands it to a window, and
// before Qt drops a key meant for a window that a modal window blocks. It can also make a
// window modal once it is shown: Qt asks the window manager to activate a modal window as it
// shows it, whatever the window's own flags say.
#pragma once

#include <QPointer>
#include <QString>
#include <QWindow>

// A key as Qt translated it from the window system: handed on later, it stays the same key
// with the same text, whatever the keyboard map has become meanwhile.
struct TypedKey {
    QPointer<QWindow> window;  // the window Qt would deliver it to
    unsigned long time = 0;    // the window system's time of the key (the X time)
    bool press = true;         // a press, else a release
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    bool autoRepeat = false;
    ushort count = 1;
};

// What watches the window system's input as Qt delivers it.
class InputWatch {
public:
    virtual ~InputWatch() = default;
    // A key on its way to key.window; true when the watch takes it, and Qt delivers nothing.
    virtual bool KeyArrives(const TypedKey& key) = 0;
    // A mouse button pressed in window (maybe one a modal window blocks) at the window
    // system's time.
    virtual void ButtonPressed(QWindow* window, unsigned long time) = 0;
};

// Makes watch the one that sees input from now on; nullptr ends the watch.
void WatchWindowSystemInput(InputWatch* watch);
// Delivers key to window as Qt delivers a typed key, at once.
void DeliverKey(const TypedKey& key, QWindow* window);
// True when a modal window keeps Qt from delivering input to window.
bool BlockedByModalWindow(QWindow* window);
// The shown modal window that takes the program's input once window has gone, if any.
QWindow* ModalWindowBesides(QWindow* window);
// Makes window, which is shown and was not modal when it was, the program's topmost modal
// window, of the modality it has now.
void JoinModalWindows(QWindow* window);
// The latest window-system time Qt has seen on any event (0 when it knows none).
unsigned long LatestWindowSystemTime();
