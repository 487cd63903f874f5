// The entry commands in the main window: the security check at start-up and read-only
// use, macro playback from the field boxes, and Save and the picture/sound chooser
// through the window's buttons and menus.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "dialogs/qt_prompts.h"
#include "entry/macros.h"
#include "mainwindow/frmZELMain.h"
#include "platform/qt_keys.h"
#include "platform/scripted_messages.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/mbf.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"
#include "support/testkit.h"

// Before each test a fresh temp dir becomes ZEL_HOME and gets a two-entry catalog CDS, an ini that
// names CDS as the current database, and a security file. Prompts go through a QtPrompts instance,
// and messages are recorded by ScriptedMessages.
class MainEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScriptedMessages> msgs;
    QtPrompts prompts;

    // BRANWICK.SET is written as 86 zero bytes with the 16-bit code at offset 84. The Set Security
    // Code test reads the stored value back from that same offset.
    void WriteSecurityCode(int16_t code) {
        std::string b(86, '\0');
        PutInt16(b.data() + 84, code);
        WriteFileBytes(*dir / "BRANWICK.SET", b);
    }


private slots:
    void init() {
        CloseAllFiles();
        ResetGlobals();
        dir = std::make_unique<TempDir>();
        qputenv("ZEL_HOME", QByteArray::fromStdString(dir->path()));
        msgs = std::make_unique<ScriptedMessages>();
        InstallPrompts(&prompts);
        // Field 20 carries the picture and sound names.
        std::vector<FieldSpec> fields(kFieldCount);
        fields[0] = {"Title", 10, kKeyField};
        fields[1] = {"Artist", 20};
        fields[20] = {"Names", 30};
        MakeTestCatalog(dir->path(), "CDS", fields, {{"One", "A"}, {"Two", "B"}});
        WriteIni(dir->path(), {"[Database]", "CurrentDB=" + (*dir / "CDS")});
        // The tests that set no code of their own start the window with no scripted answer for the
        // security prompt under this code.
        WriteSecurityCode(999);
    }
    void cleanup() {
        // The prompts are uninstalled before the member they point to is destroyed with the
        // fixture.
        InstallPrompts(nullptr);
        msgs.reset();
        CloseAllFiles();
        ResetGlobals();
        dir.reset();
    }

    // A code of 300 with the wrong answer "1" lets start-up go on in read-only use, which shows as
    // SecurityCode -1. The first list must be disabled and the second must stay enabled.
    void readOnlyRunDisablesExactlyTheListedControls() {
        WriteSecurityCode(300);
        ModalAnswers answers;
        answers.Then([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Security Check"));
            auto* box = w->findChild<QLineEdit*>("txtNumber");
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            box->setText("1");
            ClickButton(w, "cmdOK");
        });
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(gSharedSettings.SecurityCode, int16_t(-1));
        for (const char* name : {"mnuESaveEntry", "mnuEDeleteEntry", "mnuEUndeleteEntry", "mnuECopyPrev",
                                 "mnuECopyLast", "mnuEMemo", "mnuERemoveMemo", "mnuEPicSound", "mnuVReplace",
                                 "mnuVFindDeleted"})
            QVERIFY2(!w->findChild<QAction*>(name)->isEnabled(), name);
        QVERIFY(!w->mnuUtilities->isEnabled());
        QVERIFY(!w->mnuUtilities->menuAction()->isEnabled());
        for (QPushButton* b : {w->cmdClear, w->cmdDelete, w->cmdCopyLast, w->cmdSave})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QAction* a : {w->mnuEEraseScreen, w->mnuVSelNumber, w->mnuVNext, w->mnuVPrevious, w->mnuVSearch,
                           w->mnuVListRange, w->mnuVThumbnail, w->mnuFCatalogMaintenance})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(w->mnuEdit->isEnabled() && w->mnuView->isEnabled());
        for (QPushButton* b : {w->cmdPrevious, w->cmdNext, w->cmdAlpha, w->cmdSequential})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // The start-up ends on the last entry; its fields cannot be typed into.
        QCOMPARE(gCurrentEntry, 2);
        QCOMPARE(w->txtFieldData[0]->text(), QString("Two"));
        QVERIFY(w->txtFieldData[0]->isReadOnly());
        // The handlers are called directly, past the disabled menu items. The data file's digest
        // must be unchanged afterwards, so the handlers themselves must refuse to write.
        const std::string before = FileDigest(*dir / "CDS.DAT");
        w->mnuESaveEntry_Click();  // refused inside, not only by the disabled item
        w->mnuEDeleteEntry_Click();
        QCOMPARE(FileDigest(*dir / "CDS.DAT"), before);
    }

    // With a code of 250, cancelling the prompt makes Form_Load return false after exactly one
    // "ACCESS DENIED!!!" message and one beep.
    void aWrongCodeBelow251EndsTheProgram() {
        WriteSecurityCode(250);
        ModalAnswers answers;
        answers.Click("cmdCancel");
        frmZELMain w;
        // A zero splash time keeps Form_Load from waiting before it reaches the security check.
        w.splashMilliseconds = 0;
        QVERIFY(!w.Form_Load());
        QCOMPARE(msgs->Texts(), std::vector<std::string>{"ACCESS DENIED!!!"});
        QCOMPARE(msgs->beeps, 1);
    }

    // Alt+G plays gMacro[14] and Alt+1 plays gMacro[0]. Each playback is awaited with
    // QTRY_COMPARE, because the keys arrive through the event loop rather than at once.
    void altKeysPlayTheirMacrosIntoTheFocusedField() {
        auto w = StartMainWindow();
        QVERIFY(w);
        QtKeys keys;
        gMacro[14] = "Hi";
        gMacro[0] = "one";
        QLineEdit* box = w->txtFieldData[0];
        box->setFocus();
        QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(box->text(), QString("Hi"));
        // Alt with the keypad's 1 plays nothing: the macro played after it comes out alone,
        // and it would be refused while another playback still ran.
        QTest::keyClick(box, Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier);
        QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(box->text(), QString("HiHi"));
        QTest::keyClick(box, Qt::Key_1, Qt::AltModifier);
        QTRY_COMPARE(box->text(), QString("HiHione"));
        // Alt+E belongs to the Edit menu: no macro, nothing typed.
        QVERIFY(!ExecuteKeyMacro('E'));
        QTest::keyClick(box, Qt::Key_E, Qt::AltModifier);
        // Alt+E opens the Edit menu popup. It is closed and focus is put back on the box so that
        // the next Alt+1 lands in the field.
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_1, Qt::AltModifier);
        QTRY_COMPARE(box->text(), QString("HiHioneone"));
        QVERIFY(!keys.Busy());
    }

    // After the two stored entries the screen holds a new entry, "Entry # 3". Save stores it as
    // the third entry, clears the boxes and moves the panel on to "Entry # 4".
    void saveAndTheChooserWorkThroughTheWindow() {
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 3"));
        w->txtFieldData[0]->setText("Three");
        w->cmdSave->click();
        QCOMPARE(gHeader.EntryCount, 3);
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 4"));
        QCOMPARE(w->txtFieldData[0]->text(), QString());

        w->txtFieldData[0]->setText("Four");
        // Two answers are queued for the one chooser. The first is refused and leaves the chooser
        // open, so the second answer is used by that same chooser; pending() == 0 proves both were
        // used.
        ModalAnswers answers;
        answers.Then([](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Edit Picture/Sound"));
            form->findChild<QLineEdit*>("txtWavFile")->setText("../SONG.WAV");
            ClickButton(form, "btnOK");  // refused: the chooser stays open
        });
        answers.Then([](QWidget* form) {
            form->findChild<QLineEdit*>("txtWavFile")->setText("SONG.WAV");
            ClickButton(form, "btnOK");
        });
        w->mnuEPicSound_Click();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(msgs->Texts(), std::vector<std::string>{"Invalid file name: ../SONG.WAV"});
        // The new entry is saved with the names and stays on the screen.
        QCOMPARE(gHeader.EntryCount, 4);
        QCOMPARE(gCurrentEntry, 4);
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 4"));
        QCOMPARE(w->txtFieldData[0]->text(), QString("Four"));
        QCOMPARE(w->txtFieldData[20]->text(), QString("SONG.WAV"));
        // A sound name in field 20 enables Sound but not Picture.
        QVERIFY(w->mnuVPlayWav->isEnabled());
        QVERIFY(!w->mnuVShowBMP->isEnabled());
        Entry stored;
        ReadEntry(stored, gHeader, 4, gDataFile);
        // The stored field is "SONG.WAV" followed by 22 spaces, filling field 20's width of 30.
        QCOMPARE(stored.Field[20], Text("SONG.WAV                      "));
    }

    // Only the start-up prompt hides what is typed: a new code shows its digits, so that a
    // slip is seen before it is stored.
    void setSecurityCodeShowsTheDigitsAndStoresThem() {
        auto w = StartMainWindow();
        QVERIFY(w);
        ModalAnswers answers;
        QString shown;
        answers.Then([&shown](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Set Security Code"));
            auto* box = form->findChild<QLineEdit*>("txtName");
            QCOMPARE(box->echoMode(), QLineEdit::Normal);
            QCOMPARE(box->maxLength(), 3);
            QTest::keyClicks(box, "042");
            shown = box->displayText();
            ClickButton(form, "cmdOK");
        });
        w->mnuUSetSecurityCode_Click();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(shown, QString("042"));
        // The typed "042" is stored as the number 42 at offset 84 of BRANWICK.SET.
        QCOMPARE(GetInt16(ReadFileBytes(*dir / "BRANWICK.SET").data() + 84), int16_t(42));
    }

    // The PNG is saved under a UTF-8 name containing É, while field 20 holds the Latin-1 byte
    // 0xC9. The blue pixel at (2, 2) shows that the field's name was matched to that file.
    void thumbnailShowsTheEntrysPictureWhileSwitchedOn() {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QString::fromUtf8((*dir / "CAF\u00c9.PNG").c_str())));
        auto w = StartMainWindow();
        QVERIFY(w);
        Entry e;
        e.Status = kActiveEntry;
        e.Field[0] = "Pic";
        e.Field[20] = " CAF\xC9.PNG";
        w->DisplayEntry(e);
        QVERIFY(w->mnuVShowBMP->isEnabled());
        QVERIFY(!w->mnuVPlayWav->isEnabled());
        QVERIFY(msgs->Texts().empty());
        QCOMPARE(w->Image1->pixmap().toImage().pixelColor(2, 2), QColor(Qt::blue));

        // Each trigger flips the checked Thumbnail item. Turning it back on reloads the entry's
        // picture instead of leaving the box empty.
        w->mnuVThumbnail->trigger();  // off
        QVERIFY(w->Image1->isHidden());
        w->mnuVThumbnail->trigger();  // on: the picture comes back
        QVERIFY(!w->Image1->isHidden());
        QCOMPARE(w->Image1->pixmap().toImage().pixelColor(2, 2), QColor(Qt::blue));

        // When the picture file is missing, a message names it and Image1 shows the same image as
        // Image3.
        e.Field[20] = " MISSING.BMP";
        w->DisplayEntry(e);
        QCOMPARE(msgs->Texts(), std::vector<std::string>{"Error Loading Picture: MISSING.BMP"});
        QCOMPARE(w->Image1->pixmap().toImage(), w->Image3->pixmap().toImage());
    }
};

QTEST_MAIN(MainEditing)
#include "tst_mainediting.moc"
