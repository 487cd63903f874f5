// The key layer (platform/qt_keyforward) on a real X server: keys typed through the server,
// as a keyboard types them, into windows of the program, under the window manager named on
// the command line or under none. The test starts its own Xvfb and window manager. It types
// with xdotool while the program reads nothing, so that every key waits in the X server,
// typed ahead of the program, addressed to the window that had the keyboard when it was
// typed; then it waits on the windows' state. Another X client of the test process plays
// another program on the desktop.
//
// usage: tst_keylayer WINDOW_MANAGER (openbox, kwin_x11, or none)
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt_keyforward.h"
#include "platform/qt_progress.h"
#include "storage/globals.h"

namespace {

// Failures of the desktop are bounded by this; every wait is for a state.
constexpr int kLongestWaitMs = 120000;

// Starts a program of the desktop, which ends with the test even when the test is killed.
pid_t Spawn(const std::vector<std::string>& args, int closeInChild = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (closeInChild >= 0) close(closeInChild);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

// True when window has the property (of any type).
bool HasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool has = r && r->type != XCB_ATOM_NONE;
    std::free(r);
    return has;
}

// An X server of the test's own, with the window manager asked for.
class Desktop {
public:
    ~Desktop() {
        Stop(wm_);
        Stop(xvfb_);
    }

    // Starts Xvfb and the window manager and points DISPLAY at them; false when one of them
    // does not come up.
    bool Start(const std::string& wm) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp"},
                      pipeFds[0]);
        close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (xvfb_ <= 0 || number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("XAUTHORITY");
        if (wm == "none") return true;
        std::vector<std::string> command = {wm};
        if (wm == "openbox") command.push_back("--sm-disable");
        // Without compositing, which would draw every window through OpenGL in software.
        if (wm == "kwin_x11") command = {"env", "KWIN_COMPOSE=N", "QT_QPA_PLATFORM=xcb", wm, "--replace"};
        wm_ = Spawn(command);
        return wm_ > 0 && WaitForWindowManager();
    }

private:
    // The window manager runs once it names its check window on the root window.
    static bool WaitForWindowManager() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestWaitMs);
        bool up = false;
        while (!(up = HasProperty(c, root, check)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        xcb_disconnect(c);
        return up;
    }

    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
};

// Another program on the desktop: a window of an X client of its own, which counts the keys
// it gets.
class OtherProgram {
public:
    OtherProgram() : x_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        window_ = xcb_generate_id(x_);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, screen->root, 900, 800, 240, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        static constexpr char kTitle[] = "Another Program";
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof kTitle - 1, kTitle);
        xcb_map_window(x_, window_);
        xcb_flush(x_);
    }
    ~OtherProgram() { xcb_disconnect(x_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    xcb_window_t Window() const { return window_; }
    int Keys() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x_)) {
            if ((e->response_type & 0x7F) == XCB_KEY_PRESS) ++keys_;
            std::free(e);
        }
        return keys_;
    }
    // The window that has the X input focus.
    uint32_t Focus() {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr);
        const uint32_t focus = r ? r->focus : 0;
        std::free(r);
        return focus;
    }
    bool Viewable() {
        xcb_get_window_attributes_reply_t* r =
            xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window_), nullptr);
        const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return viewable;
    }
    // True when a window manager has taken window in (it has set its WM_STATE).
    bool Managed(uint32_t window) { return HasProperty(x_, window, Atom(x_, "WM_STATE")); }
    // True when the window manager lists window among the windows it manages.
    bool Listed(uint32_t window) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, root, Atom(x_, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        bool listed = false;
        if (r && r->format == 32) {
            const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(r));
            listed = std::find(ids, ids + xcb_get_property_value_length(r) / 4, window) != ids + xcb_get_property_value_length(r) / 4;
        }
        std::free(r);
        return listed;
    }

private:
    xcb_connection_t* x_;
    xcb_window_t window_ = 0;
    int keys_ = 0;
};

// Counts the key events the program has read from the X server, and notes the windows
// the X server said got the keyboard.
class KeysRead final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* e = static_cast<xcb_generic_event_t*>(message);
        const uint8_t t = e->response_type & 0x7F;
        if (type == "xcb_generic_event_t" && (t == XCB_KEY_PRESS || t == XCB_KEY_RELEASE)) ++count;
        if (type == "xcb_generic_event_t" && t == XCB_FOCUS_IN)
            focusedIn.push_back(reinterpret_cast<const xcb_focus_in_event_t*>(e)->event);
        return false;
    }
    int count = 0;
    std::vector<uint32_t> focusedIn;
};

// A dialog with a box, OK (the default button: Enter presses it) and Cancel.
class Dialog final : public QDialog {
public:
    explicit Dialog(QWidget* parent) : QDialog(parent) {
        setObjectName("Dialog");
        setWindowTitle("Dialog");
        box = new QLineEdit(this);
        list = new QComboBox(this);
        list->addItems({"first", "second", "third"});
        auto* ok = new QPushButton("OK", this);
        ok->setDefault(true);
        auto* cancel = new QPushButton("Cancel", this);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{box, list, ok, cancel}) layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setGeometry(300, 350, 320, 160);
    }
    void done(int result) override {
        if (onDone) onDone();
        QDialog::done(result);
    }
    QLineEdit* box;
    QComboBox* list;
    std::function<void()> onDone;  // runs as OK or Cancel is pressed, before the dialog goes
};

}  // namespace

class KeyLayerTest final : public QObject {
    Q_OBJECT
public:
    explicit KeyLayerTest(const std::string& windowManager)
        : windowManagerName_(windowManager), windowManager_(windowManager != "none") {}

private slots:
    void init();
    void cleanup();
    void keysTypedAtAClosingDialogGoToTheWindowItReturnsTo_data();
    void keysTypedAtAClosingDialogGoToTheWindowItReturnsTo();
    void keysTypedAheadOfADialogWaitForIt();
    void aKeyNeverOvertakesOneOnItsWay();
    void keysWaitUntilQtMakesTheirWindowActive();
    void keysWaitWhileTheGaugeIsUp_data();
    void keysWaitWhileTheGaugeIsUp();
    void keysTypedAtADialogWaitThroughItsCommand_data();
    void keysTypedAtADialogWaitThroughItsCommand();
    void enterAndEscapeInAnOpenListActOnTheListOnly_data();
    void enterAndEscapeInAnOpenListActOnTheListOnly();
    void aWindowShownWhileAnotherProgramHasTheKeyboardTakesNone_data();
    void aWindowShownWhileAnotherProgramHasTheKeyboardTakesNone();
    void aBoxShownWhileNoWindowHasTheKeyboardTakesIt();
    void aWindowTheUserRestoresTakesTheKeyboard();
    void theGaugeLeavesAnotherProgramTheKeyboard();

private:
    // Types keys through the X server (xdotool key names) while the program reads nothing.
    void Type(const QStringList& keys);
    // Runs the program's event loop until done answers true; false when it never does.
    static bool WaitUntil(const std::function<bool()>& done);
    // True when window has the keyboard, by the X server and by Qt.
    bool HasKeyboard(QWidget* window);
    void GiveKeyboardTo(QWidget* window);
    void GiveKeyboardToOtherProgram();
    void ClickInto(QWidget* window, int x, int y);
    // F2 opens a dialog modally (in a loop of its own, as the program's dialogs): whileOpen
    // runs from that loop, afterClose once it has closed. What its box held when it closed
    // goes to boxText_.
    void OpenDialogOnF2(bool deleteAfter, const std::function<void(QDialog*)>& whileOpen = {},
                        const std::function<void()>& afterClose = {});
    // Waits for the dialog to have the keyboard, then types keys to it.
    std::function<void(QDialog*)> TypeTo(const QStringList& keys);

    std::string windowManagerName_;
    bool windowManager_;
    std::unique_ptr<QMainWindow> main_;
    QLineEdit* field_ = nullptr;
    bool marked_ = false;
    QString boxText_;
    bool accepted_ = false;
    std::unique_ptr<OtherProgram> other_;
};

void KeyLayerTest::init() {
    main_ = std::make_unique<QMainWindow>();
    main_->setObjectName("Main");
    main_->setWindowTitle("Main");
    field_ = new QLineEdit(main_.get());
    main_->setCentralWidget(field_);
    connect(new QShortcut(Qt::Key_F3, main_.get()), &QShortcut::activated, this, [this] { marked_ = true; });
    main_->setGeometry(100, 100, 420, 160);
    main_->show();
    marked_ = false;
    boxText_.clear();
    accepted_ = false;
    gGaugeCancel = false;
    QProcess::execute("xdotool", {"mousemove", "1279", "1023"});  // over no window
    GiveKeyboardTo(main_.get());
}

void KeyLayerTest::cleanup() {
    other_.reset();
    main_.reset();
}

void KeyLayerTest::Type(const QStringList& keys) {
    QCOMPARE(QProcess::execute("xdotool", QStringList{"key", "--delay", "0"} + keys), 0);
}

bool KeyLayerTest::WaitUntil(const std::function<bool()>& done) {
    // A loop of its own: the layer hands held keys on when the program waits for input.
    QEventLoop loop;
    QTimer poll;
    bool seen = false;  // a state seen once counts: a window manager may move on from it at once
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            seen = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        // Out of time: the dialogs still open go, so that the loops they run end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
        loop.quit();
    });
    if (done()) return true;
    poll.start(10);
    limit.start(kLongestWaitMs);
    loop.exec();
    return seen;
}

bool KeyLayerTest::HasKeyboard(QWidget* window) {
    xcb_connection_t* x = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    const uint32_t focus = r ? r->focus : 0;
    std::free(r);
    return window->isVisible() && focus == window->winId() && QGuiApplication::focusWindow() == window->windowHandle();
}

void KeyLayerTest::GiveKeyboardTo(QWidget* window) {
    QVERIFY(WaitUntil([&] { return window->windowHandle()->isExposed(); }));
    window->activateWindow();
    QVERIFY2(WaitUntil([&] { return HasKeyboard(window); }), "the window did not get the keyboard");
}

void KeyLayerTest::GiveKeyboardToOtherProgram() {
    other_ = std::make_unique<OtherProgram>();
    QVERIFY(WaitUntil([&] { return other_->Viewable(); }));
    const QString id = QString::number(other_->Window());
    // The user clicks into it; with no window manager to give it the keyboard, it takes it.
    if (windowManager_)
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--window", id, "20", "20", "click", "1"}), 0);
    else
        QCOMPARE(QProcess::execute("xdotool", {"windowfocus", "--sync", id}), 0);
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "1279", "1023"}), 0);
    QVERIFY2(WaitUntil([&] { return other_->Focus() == other_->Window(); }), "the other program has no keyboard");
}

void KeyLayerTest::ClickInto(QWidget* window, int x, int y) {
    const QString id = QString::number(window->winId());
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--window", id, QString::number(x), QString::number(y), "click", "1"}), 0);
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "1279", "1023"}), 0);
}

void KeyLayerTest::OpenDialogOnF2(bool deleteAfter, const std::function<void(QDialog*)>& whileOpen,
                                  const std::function<void()>& afterClose) {
    auto* f2 = new QShortcut(Qt::Key_F2, main_.get());
    connect(f2, &QShortcut::activated, this, [this, deleteAfter, whileOpen, afterClose] {
        auto* dialog = new Dialog(main_.get());
        if (whileOpen) QTimer::singleShot(0, dialog, [dialog, whileOpen] { whileOpen(dialog); });
        accepted_ = dialog->exec() == QDialog::Accepted;
        boxText_ = dialog->box->text();
        if (afterClose) afterClose();
        if (deleteAfter) delete dialog;
    });
}

std::function<void(QDialog*)> KeyLayerTest::TypeTo(const QStringList& keys) {
    return [this, keys](QDialog* dialog) {
        if (!WaitUntil([&] { return HasKeyboard(dialog); })) {
            dialog->reject();
            QFAIL("the dialog did not get the keyboard");
        }
        Type(keys);
    };
}

void KeyLayerTest::keysTypedAtAClosingDialogGoToTheWindowItReturnsTo_data() {
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("asItCloses");  // "c d" typed as Enter closes it, else with Enter
    QTest::newRow("dialog kept") << false << false;
    QTest::newRow("dialog deleted as it closes") << true << false;
    QTest::newRow("dialog deleted, keys read once it is gone") << true << true;
}

void KeyLayerTest::keysTypedAtAClosingDialogGoToTheWindowItReturnsTo() {
    // The keys after Enter reach the dialog (it still has the keyboard when they are typed)
    // after it has closed, or even once it has been deleted; then the keys typed later go
    // where the dialog left the keyboard.
    QFETCH(bool, deleted);
    QFETCH(bool, asItCloses);
    OpenDialogOnF2(deleted, [this, asItCloses](QDialog* dialog) {
        if (asItCloses) static_cast<Dialog*>(dialog)->onDone = [this] { Type({"c", "d"}); };
        TypeTo(asItCloses ? QStringList{"a", "b", "Return"} : QStringList{"a", "b", "Return", "c", "d"})(dialog);
    });
    Type({"F2"});
    QVERIFY2(WaitUntil([&] { return field_->text() == "cd"; }), qPrintable("the field holds " + field_->text()));
    QCOMPARE(boxText_, "ab");
    QVERIFY(WaitUntil([&] { return HasKeyboard(main_.get()); }));
    Type({"e", "f"});
    QVERIFY2(WaitUntil([&] { return field_->text() == "cdef"; }), qPrintable("the field holds " + field_->text()));
}

void KeyLayerTest::keysTypedAheadOfADialogWaitForIt() {
    // All typed before the program reads the F2 that opens the dialog: the X server sends
    // them to the main window, which the dialog blocks by the time they are read.
    OpenDialogOnF2(true);
    Type({"F2", "a", "b", "Return", "c", "d"});
    QVERIFY2(WaitUntil([&] { return field_->text() == "cd"; }), qPrintable("the field holds " + field_->text()));
    QCOMPARE(boxText_, "ab");
    QVERIFY(accepted_);
}

void KeyLayerTest::aKeyNeverOvertakesOneOnItsWay() {
    // "c d" reach the dialog after it has closed and wait for the keyboard to come to the main
    // window; "e f", typed to the main window just after it has, go after them.
    OpenDialogOnF2(false, TypeTo({"a", "b", "Return", "c", "d"}), [this] { Type({"e", "f"}); });
    Type({"F2"});
    QVERIFY2(WaitUntil([&] { return field_->text().size() == 4; }), qPrintable("the field holds " + field_->text()));
    QCOMPARE(field_->text(), "cdef");
}

void KeyLayerTest::keysWaitUntilQtMakesTheirWindowActive() {
    // Qt's active window can lag behind the X server's keyboard (a window manager gave a
    // dialog the keyboard and took it back): the keys wait for Qt, so that a shortcut of the
    // window acts rather than going to the field as a key of no window. (Qt is made to lag
    // here; a window manager's own moves of the keyboard would catch it up at any time.)
    if (windowManager_) QSKIP("a window manager moves Qt's active window on its own");
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
    KeysRead read;
    qApp->installNativeEventFilter(&read);
    Type({"F3", "k"});
    // F3 and K pressed and released, read and on their way through Qt
    QVERIFY(WaitUntil([&] { return read.count == 4 && !QWindowSystemInterface::windowSystemEventsQueued(); }));
    qApp->removeNativeEventFilter(&read);
    QVERIFY2(field_->text().isEmpty(), qPrintable("the field holds " + field_->text()));
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(main_->windowHandle());
    QVERIFY2(WaitUntil([&] { return field_->text() == "k"; }), qPrintable("the field holds " + field_->text()));
    QVERIFY2(marked_, "the shortcut did not act");
}

void KeyLayerTest::keysWaitWhileTheGaugeIsUp_data() {
    QTest::addColumn<QStringList>("before");  // typed before the gauge comes up
    QTest::addColumn<QStringList>("during");  // typed while it is up
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("field");       // the main window's field once it has gone
    QTest::newRow("letters wait") << QStringList{} << QStringList{"x", "y"} << false << "xy";
    QTest::newRow("Escape") << QStringList{} << QStringList{"Escape"} << true << "";
    QTest::newRow("Alt+C") << QStringList{} << QStringList{"alt+c"} << true << "";
    QTest::newRow("Escape after a letter that waits") << QStringList{} << QStringList{"x", "Escape", "y"} << false << "xy";
    QTest::newRow("Escape typed before it came up") << QStringList{"Escape", "z"} << QStringList{} << true << "z";
    QTest::newRow("Escape typed before it, after a letter") << QStringList{"z", "Escape"} << QStringList{"y"} << false
                                                            << "zy";
}

void KeyLayerTest::keysWaitWhileTheGaugeIsUp() {
    // The gauge takes no keyboard: the keys typed stay addressed to the main window, which
    // the gauge blocks while the long command runs and pumps events.
    QFETCH(QStringList, before);
    QFETCH(QStringList, during);
    QFETCH(bool, cancelled);
    QFETCH(QString, field);
    KeysRead read;
    qApp->installNativeEventFilter(&read);
    QtProgress progress;
    auto pumpUntilRead = [&](int keys) {
        // As a long command's loop: input reaches the modal gauge only.
        QDeadlineTimer limit(kLongestWaitMs);
        while ((read.count < 2 * keys || QWindowSystemInterface::windowSystemEventsQueued()) && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    if (!before.isEmpty()) {
        // Typed ahead: the keys are read, and wait for the dialog that blocks the main window,
        // before the command that dialog starts brings up the gauge.
        Type(before);
        auto* blocker = new QDialog(main_.get());
        blocker->setWindowModality(Qt::ApplicationModal);
        blocker->show();
        pumpUntilRead(before.size());
        delete blocker;
    }
    progress.Open(100, "Working", true);
    QVERIFY(progress.Window() && progress.Window()->isVisible());
    if (!during.isEmpty()) Type(during);
    pumpUntilRead(before.size() + during.size());
    qApp->removeNativeEventFilter(&read);
    QCOMPARE(gGaugeCancel, cancelled);
    QVERIFY2(field_->text().isEmpty(), qPrintable("while the gauge is up the field holds " + field_->text()));
    progress.Close();
    QVERIFY2(WaitUntil([&] { return field_->text() == field; }), qPrintable("the field holds " + field_->text()));
}

void KeyLayerTest::keysTypedAtADialogWaitThroughItsCommand_data() {
    QTest::addColumn<bool>("message");  // the command ends with a message (the count box of a print)
    QTest::newRow("the command ends") << false;
    QTest::newRow("the command ends with a message") << true;
}

void KeyLayerTest::keysTypedAtADialogWaitThroughItsCommand() {
    // The dialog's Enter starts a long command that shows the gauge: the keys typed after it
    // wait for it (the main window gets the keyboard while the gauge blocks it), then go to
    // the message at its end, or to the main window.
    QFETCH(bool, message);
    KeysRead read;
    qApp->installNativeEventFilter(&read);
    int answer = 0;
    auto command = [&] {
        QtProgress progress;
        progress.Open(100, "Working", true);
        // As the command's loop, until the X server's word that the main window has the
        // keyboard has been read and acted on (Qt offers the keyboard to the gauge).
        const uint32_t main = static_cast<uint32_t>(main_->winId());
        QDeadlineTimer limit(kLongestWaitMs);
        while ((std::find(read.focusedIn.begin(), read.focusedIn.end(), main) == read.focusedIn.end() ||
                QWindowSystemInterface::windowSystemEventsQueued()) &&
               !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        progress.Close();
        if (message) {
            QMessageBox box(QMessageBox::NoIcon, "ZEL", "Printed 256 entries.", QMessageBox::Ok, main_.get());
            answer = box.exec();
        }
    };
    const QStringList keys = message ? QStringList{"Return", "Return", "x", "y"} : QStringList{"Return", "x", "y"};
    OpenDialogOnF2(true, TypeTo(keys), command);
    Type({"F2"});
    QVERIFY2(WaitUntil([&] { return field_->text() == "xy"; }), qPrintable("the field holds " + field_->text()));
    qApp->removeNativeEventFilter(&read);
    QCOMPARE(answer, message ? int(QMessageBox::Ok) : 0);
}

void KeyLayerTest::enterAndEscapeInAnOpenListActOnTheListOnly_data() {
    QTest::addColumn<QString>("key");       // typed in the open list, after Down
    QTest::addColumn<int>("chosen");        // the list's entry after it
    QTest::addColumn<QString>("then");      // typed once the list has gone, to the closed list
    QTest::addColumn<int>("after");         // the list's entry after that
    QTest::newRow("Enter") << "Return" << 1 << "Up" << 0;
    QTest::newRow("Escape") << "Escape" << 0 << "Down" << 1;
}

void KeyLayerTest::enterAndEscapeInAnOpenListActOnTheListOnly() {
    QFETCH(QString, key);
    QFETCH(int, chosen);
    QFETCH(QString, then);
    QFETCH(int, after);
    Dialog dialog(main_.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(WaitUntil([&] { return HasKeyboard(&dialog); }));
    dialog.list->setFocus();
    QWidget* popup = dialog.list->view()->window();
    Type({"alt+Down"});
    QVERIFY(WaitUntil([&] { return popup->isVisible(); }));
    Type({"Down", key});
    QVERIFY(WaitUntil([&] { return !popup->isVisible(); }));
    QCOMPARE(dialog.list->currentIndex(), chosen);
    // A key typed once the list has gone goes after the first: when it has reached the
    // closed list, the first has done all it does.
    Type({then});
    QVERIFY2(WaitUntil([&] { return dialog.list->currentIndex() == after; }), qPrintable(key + " left the list"));
    QVERIFY2(dialog.isVisible() && dialog.result() == 0, qPrintable(key + " acted on the dialog"));
}

void KeyLayerTest::aWindowShownWhileAnotherProgramHasTheKeyboardTakesNone_data() {
    QTest::addColumn<bool>("clickMain");
    QTest::newRow("the user clicks into it") << false;
    QTest::newRow("the user clicks into the main window") << true;
}

void KeyLayerTest::aWindowShownWhileAnotherProgramHasTheKeyboardTakesNone() {
    QFETCH(bool, clickMain);
    GiveKeyboardToOtherProgram();
    // A message at the end of a long command, say.
    Dialog dialog(main_.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(WaitUntil([&] { return dialog.windowHandle()->isExposed(); }));
    if (windowManager_) QVERIFY(WaitUntil([&] { return other_->Managed(static_cast<uint32_t>(dialog.winId())); }));
    Type({"a", "b", "c"});
    QVERIFY2(WaitUntil([&] { return other_->Keys() == 3; }), "the other program lost keys");
    QCOMPARE(other_->Focus(), other_->Window());
    QVERIFY(dialog.box->text().isEmpty());
    // The user comes back: the window blocked by the dialog, or the dialog, is clicked.
    if (clickMain)
        ClickInto(main_.get(), 300, 120);  // its field
    else
        ClickInto(&dialog, 3, 3);  // its edge
    QVERIFY2(WaitUntil([&] { return HasKeyboard(&dialog); }), "the dialog did not get the keyboard");
    Type({"x"});
    QVERIFY(WaitUntil([&] { return dialog.box->text() == "x"; }));
}

void KeyLayerTest::aBoxShownWhileNoWindowHasTheKeyboardTakesIt() {
    // The user clicks on the desktop: openbox takes the keyboard into a window of its own
    // and names no window active. A message the program shows then takes the keyboard (as
    // the count box at the end of a printed list): no other program has it.
    if (windowManagerName_ != "openbox") QSKIP("only openbox takes the keyboard on a click on the desktop");
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "1200", "40", "click", "1"}), 0);
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", "1279", "1023"}), 0);
    QVERIFY(WaitUntil([&] { return !HasKeyboard(main_.get()); }));
    QMessageBox box(QMessageBox::NoIcon, "ZEL", "Printed 256 entries.", QMessageBox::Ok, main_.get());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QVERIFY2(WaitUntil([&] { return HasKeyboard(&box); }), "the box did not get the keyboard");
    Type({"Return", "x", "y"});
    QVERIFY(WaitUntil([&] { return field_->text() == "xy"; }));
    QVERIFY(!box.isVisible());
}

void KeyLayerTest::aWindowTheUserRestoresTakesTheKeyboard() {
    // A dialog the user minimized and now restores (from another program) is not a window
    // that shows while another program has the keyboard.
    if (!windowManager_) QSKIP("no window manager to restore a window");
    Dialog dialog(main_.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(WaitUntil([&] { return HasKeyboard(&dialog); }));
    dialog.showMinimized();
    QVERIFY(WaitUntil([&] { return !dialog.windowHandle()->isExposed(); }));
    GiveKeyboardToOtherProgram();
    QCOMPARE(QProcess::execute("xdotool", {"windowactivate", QString::number(dialog.winId())}), 0);
    QVERIFY2(WaitUntil([&] { return HasKeyboard(&dialog); }), "the restored window did not get the keyboard");
    Type({"r"});
    QVERIFY(WaitUntil([&] { return dialog.box->text() == "r"; }));
}

void KeyLayerTest::theGaugeLeavesAnotherProgramTheKeyboard() {
    // The gauge of a long command comes and goes while the user types in another program:
    // that program keeps the keyboard throughout, and no window of the program takes it when
    // the gauge has gone.
    GiveKeyboardToOtherProgram();
    uint32_t gauge = 0;
    {
        QtProgress progress;
        progress.Open(100, "Working", true);
        gauge = static_cast<uint32_t>(progress.Window()->winId());
        QVERIFY(WaitUntil([&] { return progress.Window()->windowHandle()->isExposed(); }));
        if (windowManager_) QVERIFY(WaitUntil([&] { return other_->Listed(gauge); }));
        Type({"a", "b"});
        QVERIFY2(WaitUntil([&] { return other_->Keys() == 2; }), "the other program lost keys");
    }
    // Gone: a window manager that took the gauge for the active window makes the main window
    // active as it lets the gauge go.
    if (windowManager_) QVERIFY(WaitUntil([&] { return !other_->Listed(gauge); }));
    Type({"c", "d"});
    QVERIFY2(WaitUntil([&] { return other_->Keys() == 4; }), "the other program lost keys");
    QCOMPARE(other_->Focus(), other_->Window());
    QVERIFY(field_->text().isEmpty());
}

int main(int argc, char** argv) {
    const std::string wm = argc > 1 ? argv[1] : "none";
    Desktop desktop;
    if (!desktop.Start(wm)) {
        std::fprintf(stderr, "tst_keylayer: Xvfb or %s did not start\n", wm.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    KeyForwarding layer;
    if (!KeyForwarding::Running()) {
        std::fprintf(stderr, "tst_keylayer: the key layer did not start\n");
        return 1;
    }
    KeyLayerTest test(wm);
    return QTest::qExec(&test, 1, argv);
}

#include "tst_keylayer.moc"
