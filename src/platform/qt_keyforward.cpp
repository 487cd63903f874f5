#include "platform/qt_keyforward.h"

#if ZEL_HAVE_XCB

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "platform/qt_windowsystem.h"

namespace {

bool gRunning = false;

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

uint32_t Xid(const QWindow* w) { return w && w->handle() ? static_cast<uint32_t>(w->winId()) : 0; }

// A window of the program by its X window, shown or not.
QWindow* OwnWindow(uint32_t xid) {
    if (!xid) return nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (Xid(w) == xid) return w;
    return nullptr;
}

// A window that never takes the keyboard (the gauge, the "Saving..." box).
bool TakesNoKeyboard(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus); }

// A window that may have the keyboard: not a menu, a tip or a window that takes none.
bool TakesKeyboard(const QWindow* w) {
    const Qt::WindowType type = w->type();
    return type != Qt::Popup && type != Qt::ToolTip && !w->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// A window that asks the window manager for the keyboard when it shows.
bool AsksForKeyboard(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && !TakesNoKeyboard(w);
}

// True when a window of the program other than w is shown: w is not the program's first.
bool AnotherWindowShown(const QWidget* w) {
    for (const QWidget* t : QApplication::topLevelWidgets())
        if (t != w && t->isVisible() && AsksForKeyboard(t)) return true;
    return false;
}

// The gauge while it is up: a modal window that takes no keyboard.
QWidget* PassiveModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() && TakesNoKeyboard(modal) ? modal : nullptr;
}

bool IsModifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

}  // namespace

class KeyForwarding::Layer final : public QObject, public QAbstractNativeEventFilter, public InputWatch {
public:
    explicit Layer(xcb_connection_t* x);
    ~Layer() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool KeyArrives(const TypedKey& key) override;
    void ButtonPressed(QWindow* window, unsigned long time) override;

private:
    // A top-level window is about to be mapped, has been, has been hidden.
    void WindowShowing(QWidget* window);
    void WindowShown(QWidget* window);
    void WindowHidden(QWidget* window);
    // The slot of QWindow::visibleChanged, emitted before the window is unmapped.
    void VisibilityChanged(bool visible);
    // Hands the keyboard from a closing window that has it to the window it returns to.
    void HandOver(QWindow* closing);
    static QWindow* WindowReturnedTo(QWindow* closing);
    bool Viewable(uint32_t xid);
    // Offers a key to the gauge: true when it was its own (Escape, Alt+C) and it acted on it.
    bool TakenByGauge(QWidget* gauge, const TypedKey& key);
    void OfferHeldKeys(QWidget* gauge);
    // Hands the first held key to the window that has the keyboard, when one has.
    void ReleaseNext();
    // The program's window that has the keyboard, by Qt, when it can take keys now.
    static QWindow* KeyboardWindow();
    // A window of the program that is there, for keys the X server sent to a destroyed one.
    static QWindow* WindowForOrphanKeys();
    uint32_t FocusXid();
    // Qt's active window follows the X server's keyboard again once a window has gone.
    void TellQtWhereTheKeyboardIs();
    // True when a window of another program has the keyboard, by the X server and by the
    // window manager.
    bool AnotherProgramHasTheKeyboard();
    // The window manager's active window (0 for none); nothing when it keeps no such record.
    std::optional<uint32_t> ActiveXid();
    // Qt asks the window manager to activate a modal window as it maps it: such a window is
    // mapped as a modal-less one and made modal right after.
    void MapWithoutActivation(QWidget* window);
    // A window shown while another program has the keyboard asks for none.
    void ShowWithoutKeyboard(QWidget* window);
    void LetAskForKeyboard(QWidget* window);
    // The user came back: by a click into a window of the program (with its time), or the
    // window manager gave one the keyboard.
    void UserCameBack(QWindow* clicked, unsigned long time);

    xcb_connection_t* x_;
    std::deque<TypedKey> held_;           // in typing order
    std::vector<quint32> takenByGauge_;   // keys whose press the gauge took: their releases too
    unsigned long userTime_ = 0;          // the time of the user's latest key or click
    xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
    std::vector<QPointer<QWidget>> withoutKeyboard_;  // shown while another program had it
    std::vector<QPointer<QWidget>> modalLater_;       // mapped without their modality
};

KeyForwarding::Layer::Layer(xcb_connection_t* x) : x_(x) {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    WatchWindowSystemInput(this);
    // Held keys go on when the program waits for input: a command that runs takes them when
    // it is done, and each key has been acted on before the next goes.
    connect(QAbstractEventDispatcher::instance(qApp->thread()), &QAbstractEventDispatcher::aboutToBlock, this,
            &Layer::ReleaseNext);
}

KeyForwarding::Layer::~Layer() {
    WatchWindowSystemInput(nullptr);
    if (qApp) qApp->removeNativeEventFilter(this);
}

bool KeyForwarding::Layer::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:  // before the window is mapped; a spontaneous one: the user restored it
        if (!event->spontaneous()) WindowShowing(window);
        break;
    case QEvent::ShowToParent: WindowShown(window); break;
    case QEvent::Hide: WindowHidden(window); break;
    default: break;
    }
    return false;
}

void KeyForwarding::Layer::WindowShowing(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    connect(handle, &QWindow::visibleChanged, this, &Layer::VisibilityChanged, Qt::UniqueConnection);
    if (TakesNoKeyboard(window)) {
        if (window->isModal()) MapWithoutActivation(window);
    } else if (AsksForKeyboard(window) && AnotherWindowShown(window) && AnotherProgramHasTheKeyboard()) {
        ShowWithoutKeyboard(window);
    }
}

void KeyForwarding::Layer::WindowShown(QWidget* window) {
    auto later = std::find(modalLater_.begin(), modalLater_.end(), window);
    if (later == modalLater_.end()) return;
    modalLater_.erase(later);
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    handle->setModality(window->windowModality());
    JoinModalWindows(handle);
    if (PassiveModalWindow() == window) OfferHeldKeys(window);
}

void KeyForwarding::Layer::WindowHidden(QWidget* window) {
    std::erase_if(modalLater_, [window](const QPointer<QWidget>& w) { return w == window || w.isNull(); });
    if (TakesNoKeyboard(window)) takenByGauge_.clear();  // the releases still to come go on as typed
    LetAskForKeyboard(window);
    TellQtWhereTheKeyboardIs();
}

void KeyForwarding::Layer::VisibilityChanged(bool visible) {
    if (auto* window = qobject_cast<QWindow*>(sender()); window && !visible) HandOver(window);
}

void KeyForwarding::Layer::HandOver(QWindow* closing) {
    const uint32_t from = Xid(closing);
    if (!from || !TakesKeyboard(closing) || FocusXid() != from) return;  // not the program's to hand on
    const uint32_t to = Xid(WindowReturnedTo(closing));
    if (!to || !Viewable(to)) return;
    // With the time of the user's latest event. The X server refuses it when the closing
    // window got the keyboard after that event (keys typed ahead of a dialog, which the
    // window manager, or Qt without one, gave the keyboard later): it still has it, and the
    // hand-over goes with the latest time the program has seen.
    for (const unsigned long time : {userTime_, LatestWindowSystemTime()}) {
        if (!time) continue;
        xcb_set_input_focus(x_, XCB_INPUT_FOCUS_PARENT, to, static_cast<xcb_timestamp_t>(time));
        if (FocusXid() != from) return;
    }
}

QWindow* KeyForwarding::Layer::WindowReturnedTo(QWindow* closing) {
    QWindow* modal = ModalWindowBesides(closing);
    QWindow* to = modal ? modal : closing->transientParent();
    // A window that takes no keyboard (the gauge) leaves it with the window it stands over.
    while (to && (!to->isVisible() || !TakesKeyboard(to))) to = to->transientParent();
    if (to) return to;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w != closing && w->type() == Qt::Window && w->isVisible() && TakesKeyboard(w)) return w;
    return nullptr;
}

bool KeyForwarding::Layer::Viewable(uint32_t xid) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, xid), nullptr);
    if (!r) return false;
    const bool viewable = r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return viewable;
}

bool KeyForwarding::Layer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = generic->response_type & 0x7F;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        // A key the X server sent to a window of the program that has been destroyed since
        // (a dialog closed and deleted while the keys typed after its last one were on their
        // way): Qt would drop it. It goes to a window that is there, and on like any key.
        auto& key = *reinterpret_cast<xcb_key_press_event_t*>(generic);
        if (!OwnWindow(key.event))
            if (const uint32_t to = Xid(WindowForOrphanKeys())) key.event = to;
        return false;
    }
    // The window manager gave a window of the program the keyboard: the user came back. Seen
    // before Qt hands the keyboard on to the modal window that blocks the one that got it.
    if (type == XCB_FOCUS_IN && !withoutKeyboard_.empty()) {
        const auto& focus = *reinterpret_cast<const xcb_focus_in_event_t*>(generic);
        if (focus.detail != XCB_NOTIFY_DETAIL_POINTER && focus.mode != XCB_NOTIFY_MODE_GRAB && OwnWindow(focus.event))
            UserCameBack(nullptr, 0);
    }
    return false;
}

QWindow* KeyForwarding::Layer::WindowForOrphanKeys() {
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->handle()) return focus;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->type() == Qt::Window && w->isVisible() && w->handle()) return w;
    return nullptr;
}

bool KeyForwarding::Layer::KeyArrives(const TypedKey& key) {
    if (key.time) userTime_ = key.time;
    if (QWidget* gauge = PassiveModalWindow()) {
        if (!TakenByGauge(gauge, key)) held_.push_back(key);
        return true;
    }
    // A key does not overtake held ones, nor goes to a window that does not have the
    // keyboard by Qt: one that has closed, or that a modal window blocks, or that Qt has not
    // made active yet (its menus' access keys and shortcuts would not act).
    if (!held_.empty() || !key.window || key.window != KeyboardWindow()) {
        held_.push_back(key);
        return true;
    }
    return false;
}

void KeyForwarding::Layer::ButtonPressed(QWindow* window, unsigned long time) {
    if (time) userTime_ = time;
    if (!withoutKeyboard_.empty() && window) UserCameBack(window, time);
}

bool KeyForwarding::Layer::TakenByGauge(QWidget* gauge, const TypedKey& key) {
    if (!key.press) {
        auto taken = std::find(takenByGauge_.begin(), takenByGauge_.end(), key.scanCode);
        if (taken == takenByGauge_.end()) return false;
        takenByGauge_.erase(taken);
        return true;
    }
    // Its own keys are Escape and the access key of its Cancel, when their turn comes: a
    // key typed before them and still waiting goes first.
    if (key.key != Qt::Key_Escape && !key.modifiers.testFlag(Qt::AltModifier)) return false;
    if (std::any_of(held_.begin(), held_.end(), [](const TypedKey& k) { return k.press && !IsModifier(k.key); }))
        return false;
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, key.virtualKey, key.nativeModifiers,
                    key.text, key.autoRepeat, key.count);
    QCoreApplication::sendEvent(gauge, &press);
    if (!press.isAccepted()) return false;
    takenByGauge_.push_back(key.scanCode);
    // The modifiers held down with it (the Alt of Alt+C) go with it.
    for (auto k = held_.begin(); k != held_.end();) {
        const quint32 code = k->scanCode;
        const bool down = k->press && IsModifier(k->key) &&
                          std::none_of(k + 1, held_.end(), [code](const TypedKey& r) { return !r.press && r.scanCode == code; });
        if (!down) {
            ++k;
            continue;
        }
        takenByGauge_.push_back(code);
        k = held_.erase(k);
    }
    return true;
}

void KeyForwarding::Layer::OfferHeldKeys(QWidget* gauge) {
    // Keys typed before the gauge came up, whose turn comes while it is up: its own act now,
    // up to the first typed key that is not one of them.
    std::deque<TypedKey> waiting;
    waiting.swap(held_);
    while (!waiting.empty()) {
        const TypedKey key = waiting.front();
        waiting.pop_front();
        if (!TakenByGauge(gauge, key)) held_.push_back(key);
    }
}

void KeyForwarding::Layer::ReleaseNext() {
    if (held_.empty() || PassiveModalWindow()) return;
    QWindow* to = KeyboardWindow();
    if (!to) return;
    const TypedKey key = held_.front();
    held_.pop_front();
    DeliverKey(key, to);
    if (!held_.empty())
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
            dispatcher->wakeUp();
}

QWindow* KeyForwarding::Layer::KeyboardWindow() {
    QWindow* focus = QGuiApplication::focusWindow();
    return focus && focus->isVisible() && !BlockedByModalWindow(focus) ? focus : nullptr;
}

uint32_t KeyForwarding::Layer::FocusXid() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr);
    if (!r) return 0;
    const uint32_t focus = r->focus;
    std::free(r);
    return focus;
}

void KeyForwarding::Layer::TellQtWhereTheKeyboardIs() {
    // Qt's idea of the window that has the keyboard can lag behind the X server's once a
    // window has gone: while the gauge was up, Qt did not let a window under it have the
    // keyboard it got (Qt offers it to the modal gauge, which takes none), and Qt may have
    // made a dialog active that never had the keyboard. The window that has it gets the news
    // again. The keyboard itself stays where it is.
    const uint32_t focus = FocusXid();
    QWindow* window = OwnWindow(focus);
    if (!window || !window->isVisible() || QGuiApplication::focusWindow() == window) return;
    xcb_focus_in_event_t e{};
    e.response_type = XCB_FOCUS_IN;
    e.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    e.event = focus;
    e.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_send_event(x_, 0, focus, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(x_);
}

bool KeyForwarding::Layer::AnotherProgramHasTheKeyboard() {
    const uint32_t focus = FocusXid();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || (screen && focus == screen->root) ||
        OwnWindow(focus))
        return false;
    // A window manager names the window it made active (none while it hands the keyboard
    // on); without one, the window that has the keyboard is another program's.
    const std::optional<uint32_t> active = ActiveXid();
    if (!active) return true;
    return *active != XCB_NONE && !OwnWindow(*active);
}

std::optional<uint32_t> KeyForwarding::Layer::ActiveXid() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    if (!screen) return std::nullopt;
    if (activeAtom_ == XCB_ATOM_NONE) {
        static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, sizeof kName - 1, kName), nullptr);
        if (!r) return std::nullopt;
        activeAtom_ = r->atom;
        std::free(r);
    }
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x_, xcb_get_property(x_, 0, screen->root, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!r) return std::nullopt;
    std::optional<uint32_t> active;
    if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
        active = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return active;
}

void KeyForwarding::Layer::MapWithoutActivation(QWidget* window) {
    if (QWindow* handle = window->windowHandle(); handle && handle->isModal()) {
        handle->setModality(Qt::NonModal);
        modalLater_.emplace_back(window);
    }
}

void KeyForwarding::Layer::ShowWithoutKeyboard(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // No user time: the window manager does not activate it on showing; no keyboard asked
    // for, and no request to activate it (Qt makes one for a modal window as it maps it).
    handle->setProperty("_q_showWithoutActivating", true);
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    MapWithoutActivation(window);
    withoutKeyboard_.emplace_back(window);
}

void KeyForwarding::Layer::LetAskForKeyboard(QWidget* window) {
    auto it = std::find(withoutKeyboard_.begin(), withoutKeyboard_.end(), window);
    if (it == withoutKeyboard_.end()) return;
    withoutKeyboard_.erase(it);
    std::erase_if(withoutKeyboard_, [](const QPointer<QWidget>& w) { return w.isNull(); });  // gone
    if (QWindow* handle = window->windowHandle()) {
        handle->setProperty("_q_showWithoutActivating", QVariant());
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, TakesNoKeyboard(window));
    }
}

void KeyForwarding::Layer::UserCameBack(QWindow* clicked, unsigned long time) {
    bool clickedAway = false;
    const auto windows = withoutKeyboard_;
    for (const QPointer<QWidget>& w : windows) {
        if (!w) continue;
        clickedAway = clickedAway || (clicked && w->windowHandle() == clicked);
        LetAskForKeyboard(w);
    }
    withoutKeyboard_.clear();
    if (!clicked || !time) return;
    // The window clicked, or the modal window that blocks it, gets the keyboard now with the
    // click's time: a window manager may have refused it at the click, when it asked for none.
    QWindow* to = nullptr;
    if (QWindow* modal = QGuiApplication::modalWindow();
        modal && modal->isVisible() && TakesKeyboard(modal) && BlockedByModalWindow(clicked))
        to = modal;
    else if (clickedAway)
        to = clicked;
    if (!to || !Viewable(Xid(to))) return;
    xcb_set_input_focus(x_, XCB_INPUT_FOCUS_PARENT, Xid(to), static_cast<xcb_timestamp_t>(time));
    xcb_flush(x_);
    to->requestActivate();
}

KeyForwarding::KeyForwarding() {
    xcb_connection_t* x = QGuiApplication::platformName() == QLatin1String("xcb") ? XConnection() : nullptr;
    if (!x) return;
    layer_ = std::make_unique<Layer>(x);
    gRunning = true;
}

KeyForwarding::~KeyForwarding() {
    if (layer_) gRunning = false;
}

bool KeyForwarding::Running() { return gRunning; }

#else  // built without xcb: keys go as Qt gives them

class KeyForwarding::Layer {};

KeyForwarding::KeyForwarding() = default;
KeyForwarding::~KeyForwarding() = default;
bool KeyForwarding::Running() { return false; }

#endif
