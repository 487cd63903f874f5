// Keys typed at a window that has just closed. The X server sends each key to the window
// that has the keyboard when the key is typed; a dialog closed by a key (Alt+O, Enter) keeps
// it until the window manager gives it to the next window, so keys typed right after the
// closing one are addressed to the closed dialog: Qt puts them into its hidden boxes, or
// drops them once the dialog is gone. KeyForwarding sends them on, in order, to the window
// that has the keyboard when they are handled (the one under the dialog when none has it
// yet). They are handled as the keys typed there are: a long command that runs after the
// dialog closed takes them when it is done.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>

class QKeyEvent;
class QWidget;
struct xcb_key_press_event_t;

class KeyForwarding final : public QObject, public QAbstractNativeEventFilter {
public:
    // Starts when the program runs on an X server; does nothing on other platforms.
    KeyForwarding();
    ~KeyForwarding() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A window that closed (also by its X window, which closing may destroy), and the
    // window its keys go on to.
    struct Closed {
        QPointer<QWidget> window;
        uint32_t xid = 0;
        QPointer<QWidget> next;
        int resent = 0;
    };
    void WindowHidden(QWidget* window);
    void WindowShown(QWidget* window);
    Closed* FindClosed(const QWidget* window);
    Closed* FindClosed(uint32_t xid);
    // The X window that keys of a closed window go to; 0 when there is none.
    static uint32_t NextXid(const Closed& closed);
    // Gives the keyboard to the X window xid (one of this program's).
    static void PassKeyboard(uint32_t xid);
    // Sends the key again through the X server, addressed to the window xid.
    void Resend(const QKeyEvent& key, uint32_t xid);
    // Sends the key through the X server to its event window, after those sent before.
    void Send(xcb_key_press_event_t key);
    // Keys sent again that have not come back yet.
    bool KeysInFlight();
    // A shown window of this program.
    static bool IsOwnWindow(uint32_t xid);

    bool active_ = false;
    std::deque<Closed> closed_;  // the last few, newest last
    int inFlight_ = 0;
    QElapsedTimer sinceSent_;
};
