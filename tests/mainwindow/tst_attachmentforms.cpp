// The memo editor, the picture/sound chooser and the picture window.
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "entry/attachments.h"
#include "entry/entrycommands.h"
#include "entry/textscreen.h"
#include "mainwindow/frmMemo.h"
#include "mainwindow/frmPicSound.h"
#include "mainwindow/frmPicture.h"
#include "platform/scripted_messages.h"
#include "storage/attachnames.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/memofile.h"
#include "support/testkit.h"

// Before every slot, init builds a fresh temp directory holding a one-entry catalog, after closing
// files and resetting globals. Cleanup undoes it, so slots share nothing across runs.
class AttachmentForms : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    // Collects the message texts and beeps of one slot; tests read them back.
    std::unique_ptr<ScriptedMessages> msgs;
    TextScreen screen;

    // Catalog CDS with a 10-byte field 0 and a 30-byte field 20, holding one entry.
    void OpenFixtureCatalog() {
        FieldDefs defs;
        CatalogHeader h;
        NewCatalogDefinition(dir->path(), "CDS", defs, h);
        h.FieldLength[0] = 10;
        h.FieldLength[20] = 30;
        // RecordLength is derived from the edited field lengths, so it is set after them and
        // before the definition is written.
        h.RecordLength = static_cast<int16_t>(RecordLengthFor(h.FieldLength));
        QVERIFY(WriteCatalogDefinition(*dir / "CDS", defs, h));
        gCatalogName = "CDS";
        gDataFile = OpenCatalog(dir->path(), "CDS");
        QVERIFY(gDataFile > 0);
        // The entry is typed on the text screen and saved as entry 1. gCurrentEntry and gEntry are
        // then pointed at it, and the forms below act on that entry.
        EraseScreen(screen);
        screen.SetFieldText(0, "One");
        QVERIFY(SaveEntry(screen));
        gCurrentEntry = 1;
        ReadEntry(gEntry, gHeader, 1, gDataFile);
    }

private slots:
    void init() {
        // Handles and globals from the previous slot are cleared before the new directory takes
        // over.
        CloseAllFiles();
        ResetGlobals();
        dir = std::make_unique<TempDir>();
        msgs = std::make_unique<ScriptedMessages>();
        gProgramDir = gCatalogDir = dir->path();
        screen = TextScreen();
        OpenFixtureCatalog();
    }
    void cleanup() {
        // The directory is removed last, only after every file in it is closed.
        msgs.reset();
        CloseAllFiles();
        ResetGlobals();
        dir.reset();
    }

    // The inner scope destroys the first form before its stored results are checked.
    void memoOkWritesTheMemoAndCancelWritesNothing() {
        {
            frmMemo form(screen);
            QCOMPARE(form.windowTitle(), QString("Edit Memo"));
            QCOMPARE(form.txtMemo->toPlainText(), QString());
            QTest::keyClicks(form.txtMemo, "line one");
            QTest::keyClick(form.txtMemo, Qt::Key_Return);
            form.txtMemo->insertPlainText(QString::fromUtf8("caf\u00e9"));
            form.cmdOK->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!gDialogCancelled);
        }
        // The first memo lands in memo record 1. The line break is stored as CR LF and é as the
        // single byte E9, and the deleted panel reads SEE MEMO.
        QCOMPARE(gEntry.MemoRecord, 1);
        QCOMPARE(ReadMemo(), Text("line one\r\ncaf\xE9"));
        QCOMPARE(screen.Panel(kPanelDeleted), std::string("SEE MEMO"));
        frmMemo again(screen);
        // Reopening turns CR LF back into one newline and E9 back into é.
        QCOMPARE(again.txtMemo->toPlainText(), QString("line one\ncaf\u00e9"));
        QTest::keyClicks(again.txtMemo, " more");
        // Cancel sets gDialogCancelled and leaves the stored memo as it was, although " more" was
        // typed.
        again.cmdCancel->click();
        QVERIFY(gDialogCancelled);
        QCOMPARE(ReadMemo(), Text("line one\r\ncaf\xE9"));
    }

    // Tab goes on to the buttons as in every other dialog, and types no tab into the memo.
    void tabLeavesTheMemoForTheButtons() {
        frmMemo form(screen);
        form.show();
        form.activateWindow();
        // Focus checks need an active window, so the test waits for activation before asserting
        // where the focus is.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.txtMemo->hasFocus());
        QTest::keyClicks(form.txtMemo, "ab");
        QTest::keyClick(form.txtMemo, Qt::Key_Tab);
        QVERIFY(form.cmdOK->hasFocus());
        QTest::keyClick(form.cmdOK, Qt::Key_Tab);
        QVERIFY(form.cmdCancel->hasFocus());
        // Two Shift+Backtab presses walk back from Cancel through OK to the memo.
        QTest::keyClick(form.cmdCancel, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(form.cmdOK, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(form.txtMemo->hasFocus());
        // The Tab pressed earlier put no tab character into the text.
        QCOMPARE(form.txtMemo->toPlainText(), QString("ab"));
        QTest::keyClick(form.txtMemo, Qt::Key_Tab);
        QTest::keyClick(form.cmdOK, Qt::Key_Space);  // OK pressed from the keyboard
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ReadMemo(), Text("ab"));
    }

    void memoKeepsEveryCharacterThroughTheEditor() {
        // A no-break space and CR LF must survive a round trip through the editor when OK is
        // pressed without edits.
        QVERIFY(WriteMemo(screen, "a\xA0" "b\r\nc"));  // a no-break space
        {
            frmMemo form(screen);
            QCOMPARE(form.StoredText(), Text("a\xA0" "b\r\nc"));
            form.cmdOK->click();
        }
        QCOMPARE(ReadMemo(), Text("a\xA0" "b\r\nc"));
    }

    // The stored text holds at most 1420 bytes, and each line break counts as two. Return after
    // 1419 x's would make 1421, so it is refused and the size stays 1419. "y" makes 1420, and "z"
    // is refused. A character with no Windows-1252 byte is dropped too, and the refusals beep.
    void memoEditorHoldsTheTextToTheStoredBytes() {
        frmMemo form(screen);
        form.txtMemo->setPlainText(QString(1419, 'x'));
        QTest::keyClick(form.txtMemo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(form.txtMemo, Qt::Key_Return);  // CR LF: two bytes, one too many
        QCOMPARE(form.StoredText().size(), size_t(1419));
        QTest::keyClicks(form.txtMemo, "y");
        QCOMPARE(form.StoredText().size(), size_t(1420));
        QTest::keyClicks(form.txtMemo, "z");
        QCOMPARE(form.StoredText().size(), size_t(1420));
        form.txtMemo->insertPlainText(QString(QChar(0x4e2d)));  // no Windows-1252 byte for it
        QVERIFY(!form.txtMemo->toPlainText().contains(QChar(0x4e2d)));
        QVERIFY(msgs->beeps >= 2);
    }

    void chooserShowsTheNamesAndRefusesBadOnes() {
        // Field 20 holds the WAV name, a blank and the BMP name; the chooser splits them into its
        // two boxes.
        screen.SetFieldText(20, "SONG.WAV PIC.BMP");
        frmPicSound form(screen);
        QCOMPARE(form.windowTitle(), QString("Edit Picture/Sound"));
        QCOMPARE(form.txtWavFile->text(), QString("SONG.WAV"));
        QCOMPARE(form.txtBmpFile->text(), QString("PIC.BMP"));
        QCOMPARE(form.txtWavFile->maxLength(), 12);
        QVERIFY(form.btnOK->isDefault());

        // A name with a path part is refused: the dialog is not accepted and one message is shown.
        form.txtWavFile->setText("../SONG.WAV");
        form.btnOK->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(msgs->Texts().size(), size_t(1));

        form.txtWavFile->setText("NEW.WAV");
        form.btnOK->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The names are written back into field 20 padded with blanks to 30 bytes: "NEW.WAV
        // PIC.BMP" is 15 characters, followed by 15 blanks.
        QVERIFY(SavePicSound(screen, form.WavName(), form.BmpName()));
        Entry stored;
        ReadEntry(stored, gHeader, 1, gDataFile);
        QCOMPARE(stored.Field[20], Text("NEW.WAV PIC.BMP               "));
    }

    void pictureWindowShowsThePictureOrSaysWhy() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The file goes into the directory init made both program and catalog directory, so the
        // bare name PIC.PNG finds it.
        QVERIFY(image.save(QString::fromStdString(*dir / "PIC.PNG")));
        {
            frmPicture form;
            // The picture name is the part after the first blank. Both the window and its image
            // label take the picture's 40 by 30 size.
            QVERIFY(form.LoadFrom("SONG.WAV PIC.PNG"));
            QCOMPARE(form.size(), QSize(40, 30));
            QCOMPARE(form.Image1->size(), QSize(40, 30));
            form.show();
            // Any key hides the window.
            QTest::keyClick(&form, Qt::Key_A);
            QVERIFY(!form.isVisible());
        }
        frmPicture form;
        // No picture name, or one with a path, gives "Invalid Picture"; a missing file gives the
        // loading error with its name.
        QVERIFY(!form.LoadFrom("SONG.WAV"));
        QVERIFY(!form.LoadFrom(" NONE.BMP"));
        QVERIFY(!form.LoadFrom(" ../PIC.PNG"));
        QCOMPARE(msgs->Texts(), (std::vector<std::string>{"Invalid Picture", "Error Loading Picture: NONE.BMP",
                                                          "Invalid Picture"}));
    }

    // Every extension in kPictureExtensions must be a format the installed Qt image readers list,
    // compared in lower case.
    void everyPictureExtensionIsOneThePictureReaderReads() {
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const char* ext : kPictureExtensions)
            QVERIFY2(formats.contains(QByteArray(ext).toLower()), ext);
    }

    void aPictureAboveTheBoundIsRefused() {
        // A bitmap header that claims 8000 x 8000 pixels (64 megapixels) over a few bytes.
        std::string bmp(54 + 16, '\0');
        // The values go into the standard BMP header fields at these offsets: file size, pixel
        // data offset, info header size 40, width, height, planes and 24 bits per pixel. The rest
        // of the header stays zero from the zero-filled string.
        bmp[0] = 'B';
        bmp[1] = 'M';
        PutInt16(bmp.data() + 2, static_cast<int16_t>(bmp.size()));
        PutInt16(bmp.data() + 10, 54);
        PutInt16(bmp.data() + 14, 40);
        PutInt16(bmp.data() + 18, 8000);
        PutInt16(bmp.data() + 22, 8000);
        PutInt16(bmp.data() + 26, 1);
        PutInt16(bmp.data() + 28, 24);
        WriteFileBytes(*dir / "HUGE.BMP", bmp);
        frmPicture form;
        // Only 16 pixel bytes follow the claimed 8000 by 8000 size. The file is refused with the
        // loading error naming it, not with "Invalid Picture".
        QVERIFY(!form.LoadFrom(" HUGE.BMP"));
        QCOMPARE(msgs->Texts(), std::vector<std::string>{"Error Loading Picture: HUGE.BMP"});
    }
};

// QTEST_MAIN supplies main and creates the application object the widgets need before the slots
// run.
QTEST_MAIN(AttachmentForms)
#include "tst_attachmentforms.moc"
