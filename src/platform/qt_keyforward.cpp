#include "platform/qt_keyforward.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// Windows remembered: keys for a closed window arrive within moments of its closing.
constexpr size_t kRemembered = 8;
// A window whose keys keep coming back to it (no window takes the keyboard) stops being
// forwarded after this many.
constexpr int kMostResent = 256;
// Keys sent again come back within this many milliseconds, or never.
constexpr qint64 kInFlightMs = 2000;

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window that a closed window's keys go to when no window has the keyboard: the one
// it belonged to (its parent's, or the one it stood over), else a modal window still open,
// else the program's main window.
QWidget* WindowUnder(const QWidget* closed) {
    if (QWidget* parent = closed->parentWidget()) return parent->window();
    if (const QWindow* over = closed->windowHandle() ? closed->windowHandle()->transientParent() : nullptr)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == over) return w;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != closed) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != closed && w->isVisible() && w->windowType() == Qt::Window) return w;
    return nullptr;
}

}  // namespace

KeyForwarding::KeyForwarding() {
    active_ = QGuiApplication::platformName() == QLatin1String("xcb") && XConnection();
    if (!active_) return;
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

KeyForwarding::~KeyForwarding() {
    if (active_ && qApp) qApp->removeNativeEventFilter(this);
}

bool KeyForwarding::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    // A window being hidden while it is active loses its activation before the X server
    // is told to take it away: the keyboard can go on before the window goes.
    case QEvent::WindowDeactivate:
        if (widget->isWindow() && widget->isHidden()) WindowHidden(widget);
        return false;
    case QEvent::Hide: WindowHidden(widget); return false;
    case QEvent::Show: WindowShown(widget); return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
    }
    // A key the X server addressed to a window that has closed since.
    QWidget* window = widget->window();
    if (!event->spontaneous() || window->isVisible()) return false;
    Closed* closed = FindClosed(window);
    const uint32_t next = closed ? NextXid(*closed) : 0;
    if (!next) return false;
    ++closed->resent;
    Resend(*static_cast<QKeyEvent*>(event), next);
    return true;
}

bool KeyForwarding::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = generic->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(generic);
    // Qt drops a key whose window is gone; it goes to the window under the closed one
    // instead, or to the window that has the keyboard by now.
    if (const Closed* closed = FindClosed(key->event)) {
        if (const uint32_t next = NextXid(*closed)) {
            key->event = next;
            key->child = XCB_WINDOW_NONE;
        }
    }
    const bool sentAgain = generic->response_type & 0x80;  // only this program sends keys
    if (sentAgain) {
        if (inFlight_ > 0) --inFlight_;
        return false;
    }
    // A key typed after keys sent again must not overtake them: it goes the same way.
    if (!KeysInFlight() || !IsOwnWindow(key->event)) return false;
    Send(*key);
    return true;
}

bool KeyForwarding::KeysInFlight() {
    // A key sent to a window that went in the meantime never comes back.
    if (inFlight_ > 0 && sinceSent_.elapsed() > kInFlightMs) inFlight_ = 0;
    return inFlight_ > 0;
}

bool KeyForwarding::IsOwnWindow(uint32_t xid) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (static_cast<uint32_t>(w->internalWinId()) == xid) return w->isVisible();
    return false;
}

void KeyForwarding::WindowHidden(QWidget* window) {
    if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return;
    const auto xid = static_cast<uint32_t>(window->internalWinId());
    if (!xid || FindClosed(window)) return;
    closed_.push_back({window, xid, WindowUnder(window), 0});
    // The keyboard goes on at once: until a window manager gives it to another window, keys
    // typed meanwhile would go to none of the program's windows.
    if (window->windowHandle() == QGuiApplication::focusWindow()) PassKeyboard(NextXid(closed_.back()));
    if (closed_.size() > kRemembered) closed_.pop_front();
}

void KeyForwarding::WindowShown(QWidget* window) {
    if (!window->isWindow()) return;
    const auto xid = static_cast<uint32_t>(window->internalWinId());
    std::erase_if(closed_, [&](const Closed& c) { return c.window == window || (xid && c.xid == xid); });
}

KeyForwarding::Closed* KeyForwarding::FindClosed(const QWidget* window) {
    for (Closed& c : closed_)
        if (c.window == window) return &c;
    return nullptr;
}

KeyForwarding::Closed* KeyForwarding::FindClosed(uint32_t xid) {
    if (!xid) return nullptr;
    for (Closed& c : closed_)
        if (c.xid == xid) return &c;
    return nullptr;
}

uint32_t KeyForwarding::NextXid(const Closed& closed) {
    const QWidget* next = closed.next;
    if (!next || !next->isVisible() || closed.resent >= kMostResent) return 0;
    return static_cast<uint32_t>(next->internalWinId());
}

void KeyForwarding::PassKeyboard(uint32_t xid) {
    xcb_connection_t* connection = XConnection();
    if (!connection || !xid) return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xid, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void KeyForwarding::Resend(const QKeyEvent& key, uint32_t xid) {
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_key_press_event_t e{};
    e.response_type = key.type() == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    e.detail = static_cast<xcb_keycode_t>(key.nativeScanCode());
    e.time = static_cast<xcb_timestamp_t>(key.timestamp());
    e.root = screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
    e.event = xid;
    e.child = XCB_WINDOW_NONE;
    e.state = static_cast<uint16_t>(key.nativeModifiers());
    e.same_screen = 1;
    Send(e);
}

void KeyForwarding::Send(xcb_key_press_event_t key) {
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    key.response_type &= 0x7F;
    // No event mask: the server gives the event to the program that made the window, this one.
    xcb_send_event(connection, 0, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
    xcb_flush(connection);
    ++inFlight_;
    sinceSent_.start();
}
