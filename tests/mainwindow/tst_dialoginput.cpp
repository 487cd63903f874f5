// Keys in the windows: Enter presses the button that has the focus and, with the focus
// elsewhere, the dialog's default button.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <map>

#include "dialogs/frmOpen.h"
#include "dialogs/frmPrompts.h"
#include "entry/macros.h"
#include "entry/textscreen.h"
#include "maintenance/catalogmanager.h"
#include "maintenance/frmCatMaint.h"
#include "maintenance/frmCatSetup.h"
#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSortSetup.h"
#include "maintenance/frmSrcDest.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmEditMacro.h"
#include "mainwindow/frmMemo.h"
#include "mainwindow/frmPicSound.h"
#include "mainwindow/frmWrongCatalog.h"
#include "mainwindow/frmZELMain.h"
#include "reports/frmRTitle.h"
#include "reports/frmReportDest.h"
#include "reports/frmRptMaintenance.h"
#include "reports/frmRptSetup.h"
#include "reports/reportmaint.h"
#include "search/frmCriteria.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmSearch.h"
#include "search/frmSearchReplace.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/memofile.h"
#include "storage/ndx.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

constexpr int kArtist = 1;  // a key field of 12 characters

// A window of the program, how to make it, a control that is not a button, and the
// default button (nullptr: the window has none).
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char* other;
    const char* defaultButton;
};

// The buttons of a window that the user can reach with Tab.
std::vector<QAbstractButton*> Buttons(QWidget* w) {
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (b->isVisibleTo(w) && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) out.push_back(b);
    }
    return out;
}

bool ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

}  // namespace

class DialogInput : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    TextScreen screen;
    IdleMaintenanceHost host;

    // Catalog CDS: Title (key, 10), Artist (key, 12), Label (7); open as the current one
    // and named in ZEL.INI, so that the main window opens it too.
    void OpenCatalog(const std::vector<std::vector<std::string>>& entries) {
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}, {"Artist", 12, kKeyField}, {"Label", 7}},
                        entries);
        QVERIFY(RebuildAllIndexes(gCatalogDir, "CDS"));
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "CDS")});
        gCatalogName = "CDS";
        gDataFile = ::OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings(gCatalogName, gSettings);
    }
    Text Stored(int32_t n, int field) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return RTrim(e.Field[static_cast<size_t>(field)]);
    }
    // True when the field's index files entry n under key.
    bool Filed(int field, const Text& key, int32_t n) {
        const int h = OpenFieldIndex(field, "CDS", 0);
        bool found = false;
        for (int32_t at = FindIndexKey(h, key); at > 0 && Stored(at, field) == key && !found; at = NextIndexKey(h))
            found = at == n;
        CloseIndexFile(h);
        return found;
    }

    std::vector<WindowCase> Windows() {
        auto make = [](auto f) { return std::function<std::unique_ptr<QWidget>()>(f); };
        return {
            {"frmEnterName", make([] { return std::make_unique<frmEnterName>(); }), "txtName", "cmdOK"},
            {"frmEnterNumber", make([] { return std::make_unique<frmEnterNumber>(); }), "txtNumber", "cmdOK"},
            {"frmOpen", make([] { return std::make_unique<frmOpen>(); }), "txtSearchSpec", "btnOK"},
            {"frmMemo", make([this] { return std::make_unique<frmMemo>(screen); }), "txtMemo", nullptr},
            {"frmPicSound", make([this] { return std::make_unique<frmPicSound>(screen); }), "txtWavFile", "btnOK"},
            {"frmEditMacro", make([] { return std::make_unique<frmEditMacro>(); }), "txtMacroText", "cmdOK"},
            {"frmAbout", make([] { return std::make_unique<frmAbout>(); }), nullptr, "cmdOK"},
            {"frmWrongCatalog", make([] { return std::make_unique<frmWrongCatalog>(); }), nullptr, "cmdOK"},
            {"frmCatMaint", make([this] { return std::make_unique<frmCatMaint>(host); }), "lstDB", "cmdOK"},
            {"frmCatSetup", make([] { return std::make_unique<frmCatSetup>(); }), "optKey", nullptr},
            {"frmSortSetup", make([] { return std::make_unique<frmSortSetup>(); }), "cboFieldName", "cmdOK"},
            {"frmSrcDest", make([] { return std::make_unique<frmSrcDest>(); }), "cboCopyFrom", "cmdOK"},
            {"frmConfigCpy", make([] { return std::make_unique<frmConfigCpy>(); }), "cboFieldName", "cmdOK"},
            {"frmRTitle", make([] { return std::make_unique<frmRTitle>(); }), "txtRptTitle", "cmdOK"},
            {"frmReportDest", make([this] { return std::make_unique<frmReportDest>(screen); }), "txtPageLength", "cmdOK"},
            {"frmRptMaintenance", make([] { return std::make_unique<frmRptMaintenance>(); }), "lstReport", "cmdOK"},
            {"frmRptSetup", make([] { return std::make_unique<frmRptSetup>("  (REPA)"); }), "cboFieldName", "cmdOK"},
            {"frmSearch", make([] { return std::make_unique<frmSearch>(); }), "txtFieldData(0)", "cmdOK"},
            {"frmCriteria", make([] { return std::make_unique<frmCriteria>(); }), "txtFieldData(0)", "cmdOK"},
            {"frmListRange", make([] { return std::make_unique<frmListRange>(); }), "txtStartRec", "cmdOK"},
            {"frmListAlpha", make([] { return std::make_unique<frmListAlpha>(); }), "cboKeyFields", "cmdOK"},
            {"frmGlobalSearch", make([] { return std::make_unique<frmGlobalSearch>(); }), "txtGlobalString", "cmdOK"},
            {"frmSearchReplace", make([] { return std::make_unique<frmSearchReplace>(); }), "txtSearchString", "cmdOK"},
            // The main window's buttons answer Enter as well; Enter in a field box moves on.
            {"frmZELMain", make([] {
                 auto w = std::make_unique<frmZELMain>();
                 w->splashMilliseconds = 0;
                 w->Form_Load();
                 return w;
             }),
             "txtFieldData(0)", nullptr},
        };
    }

private slots:
    void init() {
        env.Start();
        screen = TextScreen();
        OpenCatalog({{"One", "Ann", "L1"}, {"Two", "Bob", "L2"}});
        gCurrentEntry = 1;
        ReadEntry(gEntry, gHeader, 1, gDataFile);
        gCopySource = gCopyDest = "CDS";
        gWorkFieldDefs = gFieldDefs;
        gWorkHeader = gHeader;
        InitLayout();
    }
    void cleanup() {
        InitIndexes();
        env.Stop();
    }

    // Every button of every window, focused in turn, answers Enter (and the keypad's
    // Enter) itself; with the focus on another control Enter presses the default button,
    // or no button in a window without one.
    void enterPressesTheFocusedButtonElseTheDefault() {
        for (const WindowCase& c : Windows()) {
            const QByteArray where = QByteArray("in ") + c.name;
            std::unique_ptr<QWidget> w = c.make();
            QVERIFY2(ShowActive(w.get()), where);
            const std::vector<QAbstractButton*> buttons = Buttons(w.get());
            QVERIFY2(!buttons.empty(), where);
            // Only which button was clicked counts here: none of them runs its command.
            std::map<QAbstractButton*, std::unique_ptr<QSignalSpy>> clicks;
            for (QAbstractButton* b : buttons) {
                QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
                clicks[b] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
            }
            auto clicked = [&] {
                QStringList names;
                for (auto& [b, spy] : clicks) {
                    for (int i = 0; i < spy->count(); ++i) names << b->objectName();
                    spy->clear();
                }
                return names;
            };
            for (QAbstractButton* b : buttons) {
                const QByteArray at = where + " on " + b->objectName().toLatin1();
                b->setFocus(Qt::TabFocusReason);
                QVERIFY2(b->hasFocus(), at);
                QTest::keyClick(b, Qt::Key_Return);
                QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
                QVERIFY2(clicked() == QStringList({b->objectName(), b->objectName()}), at);
                QVERIFY2(w->isVisible(), at);
            }
            if (!c.other) continue;
            auto* other = w->findChild<QWidget*>(c.other);
            QVERIFY2(other, where);
            other->setFocus(Qt::TabFocusReason);
            QVERIFY2(other->hasFocus(), where);
            QTest::keyClick(other, Qt::Key_Return);
            const QStringList expected = c.defaultButton ? QStringList{c.defaultButton} : QStringList{};
            QVERIFY2(clicked() == expected, where + " on " + c.other);
        }
    }

    // The default button's frame goes with Enter: the button that has the focus wears it,
    // and the default button gives it up meanwhile.
    void theDefaultFrameFollowsTheFocus() {
        frmSearchReplace form;
        QVERIFY(ShowActive(&form));
        auto look = [&](QWidget* focus, QPushButton* b) {
            focus->setFocus(Qt::TabFocusReason);
            return b->grab().toImage();
        };
        const QImage okDefault = look(form.txtSearchString, form.cmdOK);
        const QImage okAway = look(form.cmdCancel, form.cmdOK);
        const QImage cancelFocused = look(form.cmdCancel, form.cmdCancel);
        QVERIFY(okAway != okDefault);
        form.cmdOK->setDefault(false);
        QCOMPARE(look(form.txtSearchString, form.cmdOK), okAway);
        form.cmdCancel->setDefault(true);
        QCOMPARE(look(form.cmdCancel, form.cmdCancel), cancelFocused);
    }

    // Setup Macro: the text typed, Tab twice to Save, Enter saves it to the macro file and
    // the editor stays open; Escape then closes it.
    void enterOnSaveSavesTheMacro() {
        InitAltKeyTable();
        frmEditMacro form;
        QVERIFY(ShowActive(&form));
        QTRY_VERIFY(form.txtMacroText->hasFocus());
        QTest::keyClicks(form.txtMacroText, "Hi{TAB}there");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.cmdSave);
        QTest::keyClick(form.cmdSave, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(gMacro[0], Text("Hi\tthere"));
        QCOMPARE(ReadFileBytes(env->dir / "CDS.MCR").substr(0, 8), std::string("Hi\tthere"));
        QTest::keyClick(form.cmdSave, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // Edit Memo: Enter in the memo makes a new line; Tab to OK and Enter writes the memo.
    void enterOnOkWritesTheMemo() {
        frmMemo form(screen);
        QVERIFY(ShowActive(&form));
        QTRY_VERIFY(form.txtMemo->hasFocus());
        QTest::keyClicks(form.txtMemo, "first");
        QTest::keyClick(form.txtMemo, Qt::Key_Return);
        QTest::keyClicks(form.txtMemo, "second");
        QVERIFY(form.isVisible());
        QTest::keyClick(form.txtMemo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.cmdOK);
        QTest::keyClick(form.cmdOK, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!gDialogCancelled);
        QCOMPARE(ReadMemo(), Text("first\r\nsecond"));
    }

    // Search and Replace from the main window: Enter on Cancel replaces nothing; Enter on
    // OK, or in a text box, replaces.
    void enterOnCancelReplacesNothing() {
        auto w = StartMainWindow();
        QVERIFY(w);
        auto answer = [](const char* focus) {
            return [focus](QWidget* form) {
                form->findChild<QLineEdit*>("txtSearchString")->setText("Ann");
                form->findChild<QLineEdit*>("txtReplaceString")->setText("Cy");
                form->findChild<QComboBox*>("cboFields")->setCurrentIndex(kArtist);
                QWidget* target = form->findChild<QWidget*>(focus);
                target->setFocus(Qt::TabFocusReason);
                QTest::keyClick(target, Qt::Key_Return);
            };
        };
        ModalAnswers answers;
        answers.Then(answer("cmdCancel"), "frmSearchReplace");
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        w->mnuVReplace->trigger();
        QCOMPARE(answers.pending(), 0);
        QVERIFY(gDialogCancelled);
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);

        for (const char* focus : {"cmdOK", "txtReplaceString"}) {
            answers.Then(answer(focus), "frmSearchReplace");
            w->mnuVReplace->trigger();
            QCOMPARE(answers.pending(), 0);
            QCOMPARE(Stored(1, kArtist), Text("Cy"));
            Entry e;
            ReadEntry(e, gHeader, 1, gDataFile);
            e.Field[kArtist] = PadOrCut("Ann", 12);
            QVERIFY(WriteEntry(e, gHeader, 1, gDataFile));
        }
    }
};

QTEST_MAIN(DialogInput)
#include "tst_dialoginput.moc"
