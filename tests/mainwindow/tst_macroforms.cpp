// The macro editor and the keystroke sender.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "entry/macros.h"
#include "mainwindow/frmEditMacro.h"
#include "platform/qt_keys.h"
#include "platform/scripted_messages.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "support/testkit.h"

class MacroForms : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScriptedMessages> msgs;

private slots:
    void init() {
        CloseAllFiles();
        ResetGlobals();
        dir = std::make_unique<TempDir>();
        msgs = std::make_unique<ScriptedMessages>();
        gProgramDir = gCatalogDir = dir->path();
        gCatalogName = "CDS";
        InitAltKeyTable();
    }
    void cleanup() {
        msgs.reset();
        ResetGlobals();
        dir.reset();
    }

    // The key list has 29 entries. Index 0 is the slot loaded on open: gMacro[0] shows as "first",
    // and the main window plays it on Alt+1. Index 9 reads "Alt + 0" and index 10 reads "Alt + A".
    // Index 14 reads "Alt + G", so not every letter between A and G is offered; Alt + E is one of
    // those left out.
    void editorListsTheKeysAndSavesToTheChosenSlot() {
        gMacro[0] = "first";
        frmEditMacro form;
        QCOMPARE(form.windowTitle(), QString("Edit Macro"));
        QCOMPARE(form.cboKeys->count(), 29);
        QCOMPARE(form.cboKeys->itemText(9), QString("Alt + 0"));
        QCOMPARE(form.cboKeys->itemText(10), QString("Alt + A"));
        QCOMPARE(form.cboKeys->findText("Alt + E"), -1);
        QCOMPARE(form.txtMacroText->text(), QString("first"));
        QCOMPARE(form.txtMacroText->maxLength(), 64);

        form.cboKeys->setCurrentIndex(14);
        QCOMPARE(form.cboKeys->currentText(), QString("Alt + G"));
        QCOMPARE(form.txtMacroText->text(), QString());
        form.txtMacroText->setText("Hi{enter}");
        form.cmdSave->click();
        QCOMPARE(gMacro[14], Text("Hi\r"));
        // Slot 14 starts at byte 70 * 14 = 980 of CDS.MCR, so each slot takes 70 bytes in the
        // file. The "{enter}" typed in the box is stored there as a single carriage return.
        QCOMPARE(ReadFileBytes(*dir / "CDS.MCR").substr(70 * 14, 3), std::string("Hi\r"));
        // Moving to another key and back reloads the box from the stored slot, which turns the
        // carriage return back into "{ENTER}" in upper case.
        form.cboKeys->setCurrentIndex(0);
        form.cboKeys->setCurrentIndex(14);
        QCOMPARE(form.txtMacroText->text(), QString("Hi{ENTER}"));

        // An empty box is refused with a message, and the slot keeps its earlier text.
        form.txtMacroText->clear();
        form.cmdSave->click();
        QCOMPARE(msgs->Texts(), std::vector<std::string>{"No Macro Text Specified."});
        QCOMPARE(gMacro[14], Text("Hi\r"));
    }

    // Return pressed in the text box closes the editor as Rejected and throws away what was typed,
    // so slot 3 stays empty.
    void enterInTheTextExitsWithoutSaving() {
        frmEditMacro form;
        form.show();
        form.cboKeys->setCurrentIndex(3);
        form.txtMacroText->setFocus();
        QTest::keyClicks(form.txtMacroText, "typed");
        QTest::keyClick(form.txtMacroText, Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(gMacro[3], Text());
    }

    // ExecuteKeyMacro('G') plays slot 14 into whichever widget has focus. The tab moves focus from
    // the first box to the second, so the Latin-1 byte 0xE9 arrives in the second box as U+00E9.
    void senderTypesIntoTheFocusedBoxAndFollowsTheFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        // The QtKeys object is what delivers the keys; Busy() stays true until every queued key
        // has been sent.
        QtKeys keys;
        gMacro[14] = "ab\t\xE9";
        QVERIFY(ExecuteKeyMacro('G'));
        QVERIFY(keys.Busy());
        QVERIFY(!ExecuteKeyMacro('G'));  // keys on their way: no second playback
        QTRY_VERIFY(!keys.Busy());
        QCOMPARE(first->text(), QString("ab"));
        QCOMPARE(second->text(), QString("\u00e9"));
        // Once the queue has drained, a new playback is accepted again. The test waits for it to
        // finish before the window goes away.
        QVERIFY(ExecuteKeyMacro('G'));
        QTRY_VERIFY(!keys.Busy());
    }
};

QTEST_MAIN(MacroForms)
#include "tst_macroforms.moc"
