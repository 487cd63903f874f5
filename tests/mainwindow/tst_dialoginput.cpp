// Keys and pasted text in the windows: Enter presses the button that has the focus and,
// with the focus elsewhere, the dialog's default button; text pasted or dropped into a
// one-line box keeps to one line before the box's checks, and is stored as it shows.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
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
#include "platform/qt_text.h"
#include "reports/frmRTitle.h"
#include "reports/frmReportDest.h"
#include "reports/frmRptMaintenance.h"
#include "reports/frmRptSetup.h"
#include "reports/reportmaint.h"
#include "search/frmCriteria.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmQView.h"
#include "search/frmSearch.h"
#include "search/frmSearchReplace.h"
#include "search/quickview.h"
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

void Paste(QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// The ways text gets into a box from outside.
enum class Way { Keys, ShiftInsert, Menu, Drop };
constexpr Way kWays[] = {Way::Keys, Way::ShiftInsert, Way::Menu, Way::Drop};

// Puts text into the box the given way: pasted by the keys or the box's menu, or dropped.
void PasteBy(QLineEdit* box, const QString& text, Way way) {
    box->setFocus();
    QApplication::clipboard()->setText(text);
    if (way == Way::Keys) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (way == Way::ShiftInsert) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == Way::Menu) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &menuEvent);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith("&Paste")) paste = a;
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else {
        QMimeData data;
        data.setText(text);
        const QPoint at(2, box->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
    }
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
    // Rows for the quick view holding entry n alone.
    static void QuickViewOf(QuickViewRows& rows, int32_t n) {
        rows.Load();
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        rows.AddQuickViewRow(n, e, n);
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

    // Pasted texts over the kinds of one-line box, each a 12-character box: what is stored
    // (the data file and the key index) or kept is the text with its line breaks and tabs
    // as blanks, counted as blanks against the length.
    void pastedLineBreaksAndTabsBecomeBlanks() {
        struct Case {
            QString pasted;
            Text kept;
        };
        const Case texts[] = {
            {"abc\ndef\tghi", "abc def ghi"},
            {"Quiet\r\nStorm!", "Quiet Storm!"},  // 13 characters as pasted, 12 as kept
            {"\ta\rb\n\nc", " a b  c"},
            {"long text\r\nthat goes on", "long text th"},
        };
        auto w = StartMainWindow();
        QVERIFY(w);
        for (const Case& text : texts) {
            // Named, not bound: the answer below captures the text.
            const QString& pasted = text.pasted;
            const Text& kept = text.kept;
            const QByteArray what = "pasting " + pasted.toUtf8().toPercentEncoding();

            // An entry field of the main window: a new entry saved.
            w->mnuEEraseScreen->trigger();
            w->txtFieldData[0]->setText("New");
            Paste(w->txtFieldData[kArtist], pasted);
            w->mnuESaveEntry->trigger();
            const int32_t saved = gHeader.EntryCount;
            QVERIFY2(Stored(saved, kArtist) == kept, what + " into an entry field");
            QVERIFY2(Filed(kArtist, kept, saved), what + " into an entry field");

            // A quick-view cell: Artist of entry 1, written when the edit box moves on.
            {
                QuickViewRows rows;
                QuickViewOf(rows, 1);
                frmQView grid(rows);
                QVERIFY(ShowActive(&grid));
                QTest::keyClick(grid.Text1(), Qt::Key_Tab);
                QCOMPARE(grid.mEditCol, 2);
                Paste(grid.Text1(), pasted);
                QTest::keyClick(grid.Text1(), Qt::Key_Tab);
                QVERIFY2(Stored(1, kArtist) == kept, what + " into a quick-view cell");
                QVERIFY2(Filed(kArtist, kept, 1), what + " into a quick-view cell");
                grid.cmdOK_Click();
                rows.Unload();
            }

            // The replacement text of Search and Replace: entry 2's Artist replaced.
            ModalAnswers answers;
            answers.Then(
                [&](QWidget* form) {
                    form->findChild<QLineEdit*>("txtSearchString")->setText(ToQt(Stored(2, kArtist)));
                    form->findChild<QComboBox*>("cboFields")->setCurrentIndex(kArtist);
                    auto* replace = form->findChild<QLineEdit*>("txtReplaceString");
                    replace->setMaxLength(12);
                    Paste(replace, pasted);
                    ClickButton(form, "cmdOK");
                },
                "frmSearchReplace");
            w->mnuVReplace->trigger();
            QCOMPARE(answers.pending(), 0);
            QVERIFY2(Stored(2, kArtist) == kept, what + " as the replacement text");
            QVERIFY2(Filed(kArtist, kept, 2), what + " as the replacement text");

            // The name prompt that takes every key.
            frmEnterName prompt;
            prompt.Tag = "1";
            prompt.txtName->setMaxLength(12);
            QVERIFY(ShowActive(&prompt));
            Paste(prompt.txtName, pasted);
            QVERIFY2(FromQt(prompt.txtName->text()) == kept, what + " into a prompt");
        }
    }

    // Other one-line boxes, and the other ways of pasting and dropping: the box holds the
    // text kept on one line, or refuses it whole when a blank is refused there too.
    void everyWayIntoEveryBoxKeepsToOneLine() {
        struct Box {
            std::function<std::unique_ptr<QWidget>()> make;
            const char* name;
            QString kept;  // of "ab\tc\r\nd"; empty: refused
        };
        const Box boxes[] = {
            {[] { return std::make_unique<frmOpen>(); }, "txtSearchSpec", "ab c d"},
            {[] { return std::make_unique<frmEditMacro>(); }, "txtMacroText", "ab c d"},
            {[this] { return std::make_unique<frmPicSound>(screen); }, "txtBmpFile", "ab c d"},
            {[] { return std::make_unique<frmRTitle>(); }, "txtRptTitle", "ab c d"},
            {[] { return std::make_unique<frmCriteria>(); }, "txtFieldData(1)", "ab c d"},
            {[] { return std::make_unique<frmGlobalSearch>(); }, "txtGlobalString", "ab c d"},
            {[] { return std::make_unique<frmCatSetup>(); }, "txtFieldName(2)", "ab c d"},
            {[] { return std::make_unique<frmEnterName>(); }, "txtName", ""},  // letters and digits only
            {[] { return std::make_unique<frmListRange>(); }, "txtStartRec", ""},  // digits only
        };
        for (const Box& b : boxes) {
            for (Way way : kWays) {
                const QByteArray where = QByteArray(b.name) + " way " + QByteArray::number(int(way));
                std::unique_ptr<QWidget> w = b.make();
                QVERIFY2(ShowActive(w.get()), where);
                auto* box = w->findChild<QLineEdit*>(b.name);
                QVERIFY2(box, where);
                box->clear();
                PasteBy(box, "ab\tc\r\nd", way);
                QVERIFY2(box->text() == b.kept, where + " holds " + box->text().toUtf8().toPercentEncoding());
            }
        }
    }

    // Every box that takes digits only: a number pasted or dropped with nothing but blanks,
    // tabs and line breaks around it is taken without them; any other text (digits set
    // apart among them) is refused whole with a beep, as a typed key is.
    void digitBoxesTakeOneNumberWithoutTheBlanksAroundIt() {
        struct Box {
            std::function<std::unique_ptr<QWidget>()> make;
            std::vector<const char*> names;
        };
        const Box boxes[] = {
            {[] { return std::make_unique<frmEnterNumber>(); }, {"txtNumber"}},
            {[] { return std::make_unique<frmListRange>(); }, {"txtStartRec", "txtEndRec"}},
            {[] { return std::make_unique<frmSearchReplace>(); }, {"txtStartRec"}},
            {[this] { return std::make_unique<frmReportDest>(screen); },
             {"txtPageLength", "txtTopMargin", "txtQVMaxLines", "txtQVColWidth"}},
            {[] { return std::make_unique<frmCatSetup>(); }, {"txtFieldLength(3)"}},
        };
        const std::pair<QString, QString> texts[] = {
            // pasted, kept (empty: refused with a beep)
            {"5\r\n", "5"},  // a copied cell
            {" 42 \t", "42"},
            {"9", "9"},
            {"0", "0"},
            {"\r\n \t", ""},
            {"3 4 5", ""},
            {"1\t2", ""},  // two cells of a row
            {"1\r\n2\r\n", ""},  // two rows
            {"12a", ""},
            {"-5", ""},
            {"5.0", ""},
            {QString::fromUtf8("\u0663"), ""},  // a digit of another script
        };
        for (const Box& b : boxes) {
            std::unique_ptr<QWidget> w = b.make();
            QVERIFY(ShowActive(w.get()));
            for (const char* name : b.names) {
                auto* box = w->findChild<QLineEdit*>(name);
                QVERIFY2(box, name);
                for (const auto& [pasted, kept] : texts) {
                    for (Way way : kWays) {
                        const QByteArray where = QByteArray(name) + " way " + QByteArray::number(int(way)) + " pasting " +
                                                 pasted.toUtf8().toPercentEncoding();
                        box->clear();
                        const int beeps = env->msgs.beeps;
                        PasteBy(box, pasted, way);
                        if (QTest::currentTestFailed()) return;
                        QVERIFY2(box->text() == kept, where + " holds " + box->text().toUtf8().toPercentEncoding());
                        QVERIFY2(env->msgs.beeps - beeps == (kept.isEmpty() ? 1 : 0), where);
                    }
                }
            }
        }
    }

    // A number a digit box cannot take whole where it goes is refused with a beep, not cut
    // to another number: the layout editor's length box takes two digits, Report Setup's
    // top margin two and its page length three.
    void aNumberTooLongForItsBoxIsRefusedWithABeep() {
        struct Case {
            const char* box;
            QString before;  // the box's text, all selected when select is true
            bool select;
            QString pasted;
            QString after;  // the box's text afterwards; equal to before: refused, with a beep
        };
        const Case cases[] = {
            {"txtFieldLength(3)", "", false, "100", ""},
            {"txtFieldLength(3)", "6", false, "4", "64"},
            {"txtFieldLength(3)", "6", false, "40", "6"},
            {"txtFieldLength(3)", "64", true, "100", "64"},
            {"txtFieldLength(3)", "64", true, "12\r\n", "12"},
            {"txtTopMargin", "", false, "100", ""},
            {"txtTopMargin", "12", true, "99", "99"},
            {"txtPageLength", "", false, "1000", ""},
            {"txtPageLength", "", false, "500", "500"},
        };
        frmCatSetup layout;
        frmReportDest setup(screen);
        for (QWidget* form : {static_cast<QWidget*>(&layout), static_cast<QWidget*>(&setup)}) QVERIFY(ShowActive(form));
        for (const Case& c : cases) {
            auto* box = layout.findChild<QLineEdit*>(c.box);
            if (!box) box = setup.findChild<QLineEdit*>(c.box);
            QVERIFY2(box, c.box);
            const QByteArray where = QByteArray(c.box) + " holding '" + c.before.toUtf8() + "', pasting " +
                                     c.pasted.toUtf8().toPercentEncoding();
            box->setText(c.before);
            if (c.select) box->selectAll();
            const int beeps = env->msgs.beeps;
            Paste(box, c.pasted);
            QVERIFY2(box->text() == c.after, where + " holds " + box->text().toUtf8());
            QVERIFY2(env->msgs.beeps - beeps == (c.after == c.before ? 1 : 0), where);
        }
        // Dropped, the number goes where it is dropped, within the box's length or not at all.
        auto* length = layout.findChild<QLineEdit*>("txtFieldLength(3)");
        for (const auto& [before, dropped, after] :
             {std::tuple<QString, QString, QString>{"", "100", ""}, {"5", "1", "15"}, {"5", "10", "5"}}) {
            length->setText(before);
            const int beeps = env->msgs.beeps;
            PasteBy(length, dropped, Way::Drop);
            QVERIFY2(length->text() == after, "dropping " + dropped.toUtf8() + " holds " + length->text().toUtf8());
            QCOMPARE(env->msgs.beeps - beeps, after == before ? 1 : 0);
        }
    }

    // The number pasted with a line break counts as typed: Report Setup takes 5 as the
    // number of quick-view lines, and List Range the range 2 to 2.
    void aNumberPastedWithALineBreakIsTaken() {
        gReportName = "REPA";
        {
            frmReportDest form(screen);
            form.Form_Load();
            QVERIFY(ShowActive(&form));
            form.txtQVMaxLines->selectAll();
            Paste(form.txtQVMaxLines, "5\r\n");
            ClickButton(&form, "cmdOK");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(gSettings.QVMaxLines, int16_t(5));
        }
        {
            frmListRange form;
            QVERIFY(ShowActive(&form));
            Paste(form.txtStartRec, "2\r\n");
            Paste(form.txtEndRec, "2\n");
            ClickButton(&form, "cmdOK");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(gRangeStart, 2);
            QCOMPARE(gRangeEnd, 2);
        }
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{});
    }

    // Text an input method sets into a box (no paste key) keeps to one line, and the cursor
    // stands after it: with "XY" and the cursor after X, "a", CR LF, "b" and then a typed
    // "Z" give "Xa bZY".
    void theCursorStandsAfterTextAnInputMethodSet() {
        const std::pair<QString, QString> cases[] = {
            {"a\r\nb", "Xa bZY"},
            {"a\r\n\r\nb\tc", "Xa  b cZY"},
            {"a\rb\nc", "Xa b cZY"},
        };
        frmGlobalSearch form;
        QVERIFY(ShowActive(&form));
        QLineEdit* box = form.txtGlobalString;
        for (const auto& [committed, kept] : cases) {
            box->setText("XY");
            box->setFocus();
            box->setCursorPosition(1);
            QInputMethodEvent commit;
            commit.setCommitString(committed);
            QApplication::sendEvent(box, &commit);
            QTest::keyClicks(box, "Z");
            QCOMPARE(box->text(), kept);
        }
    }

    // Only text reaches a field, however it comes: a key whose text holds a control
    // character (C0, DEL or C1, alone or after a letter), an input method's text holding one
    // (once, the bytes 00 00 20 83 came before a Title's letters), and a paste or a drop
    // holding one change nothing in an entry field, a quick-view cell or Search and
    // Replace's replacement, where the same ways bring letters in. Control characters
    // stored in a field stay while the user types beside them; Backspace, the arrows, Enter
    // and Tab keep their jobs.
    void onlyTextReachesAField() {
        auto w = StartMainWindow();
        QVERIFY(w);
        QuickViewRows rows;
        QuickViewOf(rows, 1);
        frmQView grid(rows);
        QVERIFY(ShowActive(&grid));
        QVERIFY(grid.Text1());
        frmSearchReplace replace;
        const std::pair<const char*, QLineEdit*> boxes[] = {
            {"entry field", w->txtFieldData[0]}, {"quick-view cell", grid.Text1()}, {"replacement", replace.txtReplaceString}};
        enum class Route { Key, InputMethod, Paste, Drop };
        const std::pair<const char*, Route> routes[] = {
            {"key", Route::Key}, {"input method", Route::InputMethod}, {"paste", Route::Paste}, {"drop", Route::Drop}};
        const auto text = [](std::initializer_list<char16_t> chars) {
            QString t;
            for (char16_t c : chars) t += QChar(c);
            return t;
        };
        const QString controls[] = {
            text({0x00}), text({0x01}), text({0x1B}), text({0x7F}), text({0x81}), text({0x85}), text({0x9F}),
            text({'a', 0x00}), text({'x', 0x07, 'y'}), text({0x00, 0x00, 0x20, 0x192, 'L', 'o', 'v', 'e'}),
        };
        const auto bring = [](QLineEdit* box, Route route, const QString& t) {
            box->setFocus();
            if (route == Route::Key) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
                QApplication::sendEvent(box, &key);
            } else if (route == Route::InputMethod) {
                QInputMethodEvent commit;
                commit.setCommitString(t);
                QApplication::sendEvent(box, &commit);
            } else {
                PasteBy(box, t, route == Route::Paste ? Way::Keys : Way::Drop);
            }
        };
        QStringList faults;
        for (const auto& [boxName, box] : boxes) {
            for (const auto& [routeName, route] : routes) {
                const QString where = QString("%1 by %2").arg(boxName, routeName);
                for (const QString& t : controls) {
                    box->setText("Ab");
                    bring(box, route, t);
                    if (box->text() != "Ab")
                        faults << QString("%1 of %2 holds %3").arg(where, t.toUtf8().toPercentEncoding(),
                                                                   box->text().toUtf8().toPercentEncoding());
                }
                box->setText("Ab");
                bring(box, route, "xy");
                if (box->text() != "Abxy" && box->text() != "xyAb") faults << where + " of xy holds " + box->text();
            }
            // Stored control characters stay beside what is typed.
            box->setText(text({'A', 0x01, 'b'}));
            box->setFocus();
            box->end(false);
            QTest::keyClicks(box, "c");
            QVERIFY2(box->text() == text({'A', 0x01, 'b', 'c'}), boxName);
        }
        QCOMPARE(faults.join("\n"), QString());
        grid.cmdOK_Click();

        // The keys with a job in the entry field.
        QLineEdit* title = w->txtFieldData[0];
        title->setText("Ab");
        title->setFocus();
        title->end(false);
        QTest::keyClick(title, Qt::Key_Backspace);
        QTest::keyClick(title, Qt::Key_Left);
        QTest::keyClicks(title, "x");
        QCOMPARE(title->text(), QString("xA"));
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->txtFieldData[1]);
        QTest::keyClick(w->txtFieldData[1], Qt::Key_Tab);
        QCOMPARE(w->focusWidget(), w->txtFieldData[2]);
    }

    // Bytes stored by an import stay as they are while the user leaves the field alone;
    // a field the user changes is kept on one line.
    void storedBreaksStayUntilTheFieldIsEdited() {
        Entry e;
        ReadEntry(e, gHeader, 1, gDataFile);
        e.Field[kArtist] = PadOrCut("Quiet\nLF", 12);
        QVERIFY(WriteEntry(e, gHeader, 1, gDataFile));
        auto w = StartMainWindow();
        QVERIFY(w);
        ReadEntry(gEntry, gHeader, 1, gDataFile);
        gCurrentEntry = 1;
        w->DisplayEntry(gEntry);
        QCOMPARE(w->txtFieldData[kArtist]->text(), QString("Quiet\nLF"));
        w->txtFieldData[0]->setFocus();
        QTest::keyClick(w->txtFieldData[0], Qt::Key_End);
        QTest::keyClicks(w->txtFieldData[0], "s");
        w->mnuESaveEntry->trigger();
        QCOMPARE(Stored(1, 0), Text("Ones"));
        QCOMPARE(Stored(1, kArtist), Text("Quiet\nLF"));

        ReadEntry(gEntry, gHeader, 1, gDataFile);
        w->DisplayEntry(gEntry);
        w->txtFieldData[kArtist]->setFocus();
        QTest::keyClick(w->txtFieldData[kArtist], Qt::Key_End);
        QTest::keyClicks(w->txtFieldData[kArtist], "!");
        QCOMPARE(w->txtFieldData[kArtist]->text(), QString("Quiet LF!"));
        w->mnuESaveEntry->trigger();
        QCOMPARE(Stored(1, kArtist), Text("Quiet LF!"));
        QVERIFY(Filed(kArtist, "Quiet LF!", 1));
    }
};

QTEST_MAIN(DialogInput)
#include "tst_dialoginput.moc"
