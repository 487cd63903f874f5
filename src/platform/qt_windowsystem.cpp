/*
 * Puts one handler into Qt's private window-system event path. While a watch is set, each key
 * event is copied into a TypedKey and offered to the watch, which may take it. Each mouse button
 * press is reported with its window and time, and every other event goes on to Qt's normal
 * delivery. DeliverKey rebuilds a key event from a TypedKey and has Qt process it at once. The
 * remaining functions read or change Qt's private modal-window state and the platform's latest
 * event time.
 */
#include "platform/qt_windowsystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

// The watch that sees input; while it is nullptr, the handler passes every event on untouched.
InputWatch* gWatch = nullptr;

using Private = QWindowSystemInterfacePrivate;

// Sits where Qt hands each window-system event on (one handler per program).
class Handler final : public QWindowSystemEventHandler {
public:
    bool sendEvent(Private::WindowSystemEvent* event) override {
        if (gWatch && event->type == Private::Key) {
            const auto& k = *static_cast<Private::KeyEvent*>(event);
            TypedKey key;
            key.window = k.window;
            key.time = k.timestamp;
            key.press = k.keyType == QEvent::KeyPress;
            key.key = k.key;
            key.modifiers = k.modifiers;
            key.text = k.unicode;
            key.scanCode = k.nativeScanCode;
            key.virtualKey = k.nativeVirtualKey;
            key.nativeModifiers = k.nativeModifiers;
            key.autoRepeat = k.repeat;
            key.count = k.repeatCount;
            // A key the watch takes returns true before normal delivery, so Qt never hands it to a
            // window.
            if (gWatch->KeyArrives(key)) return true;
        } else if (gWatch && event->type == Private::Mouse) {
            const auto& m = *static_cast<Private::MouseEvent*>(event);
            // Only button presses are reported; releases and moves pass straight on.
            if (m.buttonType == QEvent::MouseButtonPress) gWatch->ButtonPressed(m.window, m.timestamp);
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }
};

Handler gHandler;

}  // namespace

void WatchWindowSystemInput(InputWatch* watch) {
    gWatch = watch;
    if (watch)
        Private::installWindowSystemEventHandler(&gHandler);
    else
        Private::removeWindowSystemEventhandler(&gHandler);
}

void DeliverKey(const TypedKey& key, QWindow* window) {
    Private::KeyEvent event(window, key.time, key.press ? QEvent::KeyPress : QEvent::KeyRelease, key.key,
                            key.modifiers, key.scanCode, key.virtualKey, key.nativeModifiers, key.text,
                            key.autoRepeat, key.count);
    QGuiApplicationPrivate::processWindowSystemEvent(&event);
}

bool BlockedByModalWindow(QWindow* window) { return window && QWindowPrivate::get(window)->blockedByModalWindow; }

QWindow* ModalWindowBesides(QWindow* window) {
    QGuiApplicationPrivate* app = QGuiApplicationPrivate::instance();
    if (!app) return nullptr;
    // Answers the first visible modal window in Qt's list other than window, skipping hidden ones.
    for (QWindow* modal : app->modalWindowList)
        if (modal != window && modal->isVisible()) return modal;
    return nullptr;
}

void JoinModalWindows(QWindow* window) {
    QGuiApplicationPrivate* app = QGuiApplicationPrivate::instance();
    // Only a modal window not yet in Qt's list is added, so repeated calls register it just once.
    if (app && window->isModal() && !app->modalWindowList.contains(window)) QGuiApplicationPrivate::showModalWindow(window);
}

unsigned long LatestWindowSystemTime() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The platform's "apptime" resource comes back as a pointer-sized integer; without a native
    // interface or a screen the time is 0.
    void* time = native && screen ? native->nativeResourceForScreen("apptime", screen) : nullptr;
    return static_cast<unsigned long>(reinterpret_cast<quintptr>(time));
}
