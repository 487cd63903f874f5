#include "platform/qt_keyforward.h"

#if ZEL_HAVE_XCB

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

namespace {

bool gRunning = false;

// Keys handed to Qt remembered, so that one Qt gives to a window closed in the meantime
// finds its place among the held ones again.
constexpr size_t kPassedRemembered = 64;
// Keys held at most; those typed beyond wait nowhere (a keyboard left pressed meanwhile).
constexpr size_t kMostHeld = 4096;
// A key that keeps coming back to closed windows is dropped after this many sends.
constexpr int kMostSends = 8;
// A key sent on comes back within this many milliseconds, or never.
constexpr qint64 kInFlightMs = 2000;
// Held keys wait this long for the keyboard to go on from a window of the program that
// cannot take them (one that has closed, or that a modal window blocks); after that they go
// nowhere.
constexpr qint64 kLongestWaitMs = 2000;
// The keys this program sends itself carry this in event_x, their place in root_x and root_y.
constexpr int16_t kOwnMark = 0x5A4C;

constexpr xcb_keysym_t kEscapeSym = 0xFF1B;

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

uint32_t Xid(const QWidget* w) { return w ? static_cast<uint32_t>(w->internalWinId()) : 0; }

// A window of the program by its X window, shown or not.
QWidget* OwnWindow(uint32_t xid) {
    if (!xid) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (Xid(w) == xid) return w;
    return nullptr;
}

// Shown, and not being hidden.
bool Shown(const QWidget* w) { return w && w->isVisible() && !w->isHidden(); }

bool TakesNoKeyboard(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus); }

// A window that may ask the window manager for the keyboard when it shows: not a menu, a tip
// or a window that never takes the keyboard.
bool AsksForKeyboard(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && !TakesNoKeyboard(w);
}

// True when a window of the program other than w is shown: w is not the program's first.
bool AnotherWindowShown(const QWidget* w) {
    for (const QWidget* t : QApplication::topLevelWidgets())
        if (t != w && Shown(t) && AsksForKeyboard(t)) return true;
    return false;
}

// The modal window that takes the program's input while it is up; none while a popup menu
// is open (the popup takes it).
QWidget* ModalWindow() {
    if (QApplication::activePopupWidget()) return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    return Shown(modal) ? modal : nullptr;
}

// True when the modal window keeps keys from window w (a window that belongs to the modal
// one is not kept).
bool BlockedBy(const QWidget* w, const QWidget* modal) {
    if (!modal) return false;
    for (const QWidget* p = w; p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
        if (p == modal) return false;
    return true;
}

// The Qt key of the keys a window may act on without the keyboard: Escape, and the letters
// and digits of its buttons' access keys. 0 for any other.
int OfferedKey(xcb_keysym_t sym) {
    if (sym == kEscapeSym) return Qt::Key_Escape;
    if (sym >= 'a' && sym <= 'z') return Qt::Key_A + static_cast<int>(sym - 'a');
    if (sym >= 'A' && sym <= 'Z') return Qt::Key_A + static_cast<int>(sym - 'A');
    if (sym >= '0' && sym <= '9') return Qt::Key_0 + static_cast<int>(sym - '0');
    return 0;
}

Qt::KeyboardModifiers ModifiersOf(uint16_t state) {
    Qt::KeyboardModifiers m;
    if (state & XCB_MOD_MASK_SHIFT) m |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL) m |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1) m |= Qt::AltModifier;
    return m;
}

}  // namespace

class KeyForwarding::Layer final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Layer(xcb_connection_t* x);
    ~Layer() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A typed key: the X event as the server sent it, its place in typing order, and how
    // often it was sent on.
    struct Key {
        xcb_key_press_event_t event;
        uint64_t order;
        int sends;
    };

    // Lets the key through to Qt (false) or keeps it (true).
    bool Route(const Key& key, bool typed);
    // True when Qt would hand the key to a shown window of the program that has the keyboard.
    bool TakenNow(const Key& key);
    // True when a window that does not take the keyboard, blocking the others, takes the key
    // as its own.
    bool TakenByPassiveWindow(const Key& key);
    // True when the window accepts the key (a press) sent to it as its own.
    bool Offer(QWidget* window, const Key& key);
    void OfferHeldKeys(QWidget* window);
    void Hold(const Key& key);
    // Takes back a key that Qt gave to a window closed since it was typed.
    void HoldAgain(const QKeyEvent& key);
    // Sends the first held key on, when a window of the program that can take it has the
    // keyboard.
    void SendNext();
    void Send(Key key, uint32_t xid);
    bool IsOwnSentKey(const xcb_key_press_event_t& e) const;
    // The program's window that has the keyboard: Qt's active window, else the one the X
    // server says has it (Qt may not know yet); none while another program has it.
    QWidget* KeyboardWindow() const;
    uint32_t FocusXid() const;
    // A window that Qt kept from the keyboard while the gauge was up gets it now.
    void TellQtWhereTheKeyboardIs();
    // True when a window of another program has the keyboard, by the X server and by the
    // window manager (which holds it in a window of its own while it hands it on).
    bool AnotherProgramHasTheKeyboard();
    // The window manager's active window; none when it names none (0) or keeps no such record.
    std::optional<uint32_t> ActiveXid();
    // A window shown while another program has the keyboard asks for none: Qt would ask the
    // window manager to activate a modal one at once. It asks again when the user comes back.
    void ShowWithoutKeyboard(QWidget* window);
    void LetAskForKeyboard(QWidget* window);
    void UserCameBack();
    void LoadKeyMap();
    xcb_keysym_t SymOf(xcb_keycode_t code);

    xcb_connection_t* x_;
    std::deque<Key> held_;          // in typing order
    std::optional<Key> sent_;       // sent on, not come back yet
    QElapsedTimer sentAt_;
    std::deque<Key> passed_;        // the last keys handed to Qt
    bool passedBeforeWait_ = false; // a key was handed to Qt since the program last waited
    uint64_t nextOrder_ = 1;
    QElapsedTimer waiting_;         // since held keys wait for the keyboard to go on
    QTimer wake_;                   // wakes the program when that wait is over
    xcb_keycode_t takenPress_ = 0;  // a key whose press a passive window took: its release too
    bool keyMapStale_ = true;
    xcb_keycode_t firstCode_ = 0;
    int symsPerCode_ = 0;
    std::vector<xcb_keysym_t> syms_;
    xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
    std::vector<QPointer<QWidget>> withoutKeyboard_;  // shown while another program had it
};

KeyForwarding::Layer::Layer(xcb_connection_t* x) : x_(x) {
    wake_.setSingleShot(true);
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    // Held keys go on when the program waits for input: a command that runs takes them when
    // it is done.
    connect(QAbstractEventDispatcher::instance(qApp->thread()), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                passedBeforeWait_ = false;
                SendNext();
            });
}

KeyForwarding::Layer::~Layer() {
    if (qApp) qApp->removeNativeEventFilter(this);
}

bool KeyForwarding::Layer::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped (a spontaneous one: the user restored it).
        if (!widget->isWindow()) return false;
        if (widget->isModal() && TakesNoKeyboard(widget))
            OfferHeldKeys(widget);
        else if (!event->spontaneous() && AsksForKeyboard(widget) && AnotherWindowShown(widget) &&
                 AnotherProgramHasTheKeyboard())
            ShowWithoutKeyboard(widget);
        return false;
    case QEvent::Hide:
        if (!widget->isWindow()) return false;
        if (widget->isModal() && TakesNoKeyboard(widget)) TellQtWhereTheKeyboardIs();
        LetAskForKeyboard(widget);
        return false;
    case QEvent::MouseButtonPress:
        // The user clicks into a window shown without the keyboard: it asks for it now, with
        // the click's time.
        if (std::find(withoutKeyboard_.begin(), withoutKeyboard_.end(), widget->window()) != withoutKeyboard_.end()) {
            QWidget* window = widget->window();
            LetAskForKeyboard(window);
            if (QWindow* handle = window->windowHandle()) handle->requestActivate();
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
    }
    // A key the X server addressed to a window that was open, which Qt gives to it after it
    // closed (its hidden boxes, a menu left by its access key, would take it).
    if (!event->spontaneous() || widget->window()->isVisible()) return false;
    HoldAgain(*static_cast<QKeyEvent*>(event));
    return true;
}

bool KeyForwarding::Layer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = generic->response_type & 0x7F;
    if (type == XCB_MAPPING_NOTIFY) keyMapStale_ = true;
    // The window manager gave a window of the program the keyboard: the user came back. Seen
    // before Qt hands the keyboard on to the modal window that blocks the one that got it.
    if (type == XCB_FOCUS_IN && !withoutKeyboard_.empty()) {
        const auto& focus = *reinterpret_cast<const xcb_focus_in_event_t*>(generic);
        if (focus.detail != XCB_NOTIFY_DETAIL_POINTER && focus.mode != XCB_NOTIFY_MODE_GRAB && OwnWindow(focus.event))
            UserCameBack();
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto& event = *reinterpret_cast<const xcb_key_press_event_t*>(generic);
    if ((generic->response_type & 0x80) && IsOwnSentKey(event)) {
        Key key = *sent_;
        sent_.reset();
        return Route(key, false);
    }
    // Typed, or sent by another program.
    Key key{event, nextOrder_++, 0};
    key.event.response_type = type;
    return Route(key, true);
}

bool KeyForwarding::Layer::Route(const Key& key, bool typed) {
    if (typed && TakenByPassiveWindow(key)) return true;
    // A typed key does not overtake keys held or on their way, nor follow another straight
    // away: Qt hands on the keys read together only after all of them are read, so the
    // window a key is for could not yet show what an earlier key did (open a modal window).
    if ((typed && (sent_ || !held_.empty() || passedBeforeWait_)) || !TakenNow(key)) {
        Hold(key);
        return true;
    }
    passedBeforeWait_ = true;
    passed_.push_back(key);
    if (passed_.size() > kPassedRemembered) passed_.pop_front();
    return false;
}

bool KeyForwarding::Layer::TakenNow(const Key& key) {
    if (!Shown(OwnWindow(key.event.event))) return false;  // closed
    QWidget* modal = ModalWindow();
    if (modal && TakesNoKeyboard(modal)) return false;  // the gauge: its keys were offered to it
    const QWidget* keyboard = KeyboardWindow();
    return Shown(keyboard) && !BlockedBy(keyboard, modal);
}

bool KeyForwarding::Layer::TakenByPassiveWindow(const Key& key) {
    QWidget* modal = ModalWindow();
    if (!modal || !TakesNoKeyboard(modal)) return false;
    const xcb_keycode_t code = key.event.detail;
    if (key.event.response_type == XCB_KEY_RELEASE) {
        if (code != takenPress_) return false;
        takenPress_ = 0;
        return true;
    }
    if (!Offer(modal, key)) return false;
    takenPress_ = code;
    return true;
}

bool KeyForwarding::Layer::Offer(QWidget* window, const Key& key) {
    const xcb_keycode_t code = key.event.detail;
    const xcb_keysym_t sym = SymOf(code);
    const int qtKey = OfferedKey(sym);
    if (!qtKey) return false;
    QKeyEvent press(QEvent::KeyPress, qtKey, ModifiersOf(key.event.state), code, sym, key.event.state);
    QCoreApplication::sendEvent(window, &press);
    return press.isAccepted();
}

void KeyForwarding::Layer::OfferHeldKeys(QWidget* window) {
    // Keys typed before the gauge came up, whose turn comes while it is up: its own keys
    // act now (their releases go with them), the others keep waiting.
    std::deque<Key> kept;
    std::vector<xcb_keycode_t> taken;  // presses taken, whose releases are still to come
    for (const Key& k : held_) {
        if (k.event.response_type == XCB_KEY_RELEASE) {
            if (auto t = std::find(taken.begin(), taken.end(), k.event.detail); t != taken.end()) {
                taken.erase(t);
                continue;
            }
        } else if (Offer(window, k)) {
            taken.push_back(k.event.detail);
            continue;
        }
        kept.push_back(k);
    }
    held_.swap(kept);
    if (!taken.empty()) takenPress_ = taken.back();
}

void KeyForwarding::Layer::Hold(const Key& key) {
    if (held_.size() >= kMostHeld) return;
    auto at = std::upper_bound(held_.begin(), held_.end(), key.order,
                               [](uint64_t order, const Key& k) { return order < k.order; });
    held_.insert(at, key);
}

void KeyForwarding::Layer::HoldAgain(const QKeyEvent& qkey) {
    const uint8_t type = qkey.type() == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    auto same = [&](const Key& k) {
        return k.event.response_type == type && k.event.detail == qkey.nativeScanCode() &&
               k.event.state == qkey.nativeModifiers() && k.event.time == qkey.timestamp();
    };
    if (auto it = std::find_if(passed_.begin(), passed_.end(), same); it != passed_.end()) {
        Key key = *it;
        passed_.erase(it);
        Hold(key);
        return;
    }
    // Not one that passed here: it goes first.
    Key key{};
    key.event.response_type = type;
    key.event.detail = static_cast<xcb_keycode_t>(qkey.nativeScanCode());
    key.event.state = static_cast<uint16_t>(qkey.nativeModifiers());
    key.event.time = static_cast<xcb_timestamp_t>(qkey.timestamp());
    key.order = 0;
    Hold(key);
}

void KeyForwarding::Layer::SendNext() {
    if (sent_) {
        if (sentAt_.elapsed() < kInFlightMs) return;
        sent_.reset();  // its window went before it arrived
    }
    while (!held_.empty()) {
        QWidget* modal = ModalWindow();
        if (modal && TakesNoKeyboard(modal)) return;  // they wait until the gauge is gone
        // While another program has the keyboard, the keys typed to this one wait for the
        // user to come back.
        QWidget* keyboard = KeyboardWindow();
        if (!keyboard) {
            waiting_.invalidate();
            return;
        }
        // A window that has closed or that a modal window blocks has the keyboard until the
        // window manager hands it on.
        if (!Shown(keyboard) || BlockedBy(keyboard, modal)) {
            if (!waiting_.isValid()) waiting_.start();
            const qint64 left = kLongestWaitMs - waiting_.elapsed();
            if (left > 0) {
                wake_.start(static_cast<int>(left));
                return;
            }
            held_.clear();  // the keyboard never came: they go nowhere
            waiting_.invalidate();
            return;
        }
        waiting_.invalidate();
        Key key = held_.front();
        held_.pop_front();
        if (++key.sends > kMostSends) continue;
        Send(key, Xid(keyboard));
        return;
    }
}

void KeyForwarding::Layer::Send(Key key, uint32_t xid) {
    xcb_key_press_event_t& e = key.event;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    e.root = screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
    e.event = xid;
    e.child = XCB_WINDOW_NONE;
    e.same_screen = 1;
    e.event_x = kOwnMark;
    e.event_y = 0;
    e.root_x = static_cast<int16_t>(key.order & 0xFFFF);
    e.root_y = static_cast<int16_t>((key.order >> 16) & 0xFFFF);
    // No event mask: the server gives the event to the program that made the window, this one.
    xcb_send_event(x_, 0, xid, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(x_);
    sent_ = key;
    sentAt_.start();
}

bool KeyForwarding::Layer::IsOwnSentKey(const xcb_key_press_event_t& e) const {
    if (!sent_) return false;
    const xcb_key_press_event_t& s = sent_->event;
    return (e.response_type & 0x7F) == s.response_type && e.event == s.event && e.detail == s.detail &&
           e.state == s.state && e.time == s.time && e.event_x == kOwnMark && e.root_x == s.root_x &&
           e.root_y == s.root_y;
}

QWidget* KeyForwarding::Layer::KeyboardWindow() const {
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* focus = OwnWindow(FocusXid());
    return Shown(focus) ? focus : nullptr;
}

uint32_t KeyForwarding::Layer::FocusXid() const {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr);
    if (!r) return 0;
    const uint32_t focus = r->focus;
    std::free(r);
    return focus;
}

void KeyForwarding::Layer::TellQtWhereTheKeyboardIs() {
    // While the gauge was up, Qt did not let a window under it have the keyboard that the
    // window manager gave it (it offers the keyboard to the modal gauge, which takes none):
    // that window gets the news again now. The keyboard itself stays where it is.
    const uint32_t focus = FocusXid();
    const QWidget* window = OwnWindow(focus);
    if (!Shown(window) || QGuiApplication::focusWindow() == window->windowHandle()) return;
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
    const std::optional<uint32_t> active = ActiveXid();
    return !active || !OwnWindow(*active);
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
    if (r->format == 32 && xcb_get_property_value_length(r) >= 4) {
        const uint32_t id = *static_cast<const uint32_t*>(xcb_get_property_value(r));
        if (id != XCB_NONE) active = id;
    }
    std::free(r);
    return active;
}

void KeyForwarding::Layer::ShowWithoutKeyboard(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // No user time: the window manager does not activate it on showing; no keyboard asked
    // for: the request Qt makes for a modal window once it is mapped is not granted.
    handle->setProperty("_q_showWithoutActivating", true);
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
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

void KeyForwarding::Layer::UserCameBack() {
    const auto windows = withoutKeyboard_;
    for (const QPointer<QWidget>& w : windows)
        if (w) LetAskForKeyboard(w);
    withoutKeyboard_.clear();
}

void KeyForwarding::Layer::LoadKeyMap() {
    keyMapStale_ = false;
    const xcb_setup_t* setup = xcb_get_setup(x_);
    firstCode_ = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(x_, xcb_get_keyboard_mapping(x_, firstCode_, count), nullptr);
    syms_.clear();
    symsPerCode_ = 0;
    if (!r) return;
    symsPerCode_ = r->keysyms_per_keycode;
    const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(r);
    syms_.assign(s, s + xcb_get_keyboard_mapping_keysyms_length(r));
    std::free(r);
}

xcb_keysym_t KeyForwarding::Layer::SymOf(xcb_keycode_t code) {
    if (keyMapStale_) LoadKeyMap();
    const size_t at = static_cast<size_t>(code - firstCode_) * static_cast<size_t>(symsPerCode_);
    return code >= firstCode_ && at < syms_.size() ? syms_[at] : 0;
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
