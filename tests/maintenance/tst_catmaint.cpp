// The catalog manager's and the layout editor's dialogs, headless: the editor's rows and
// keys, Cancel and OK, and the manager opened from the main window's File menu.
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QClipboard>
#include <QtTest>

#include "dialogs/frmOpen.h"
#include "dialogs/qt_formkit.h"
#include "dialogs/qt_dirlists.h"
#include "maintenance/frmCatMaint.h"
#include "maintenance/frmCatSetup.h"
#include "mainwindow/qt_mainview.h"
#include "platform/scripted_programrunner.h"
#include "storage/catalog.h"
#include "storage/settings.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

// Ink: a pixel far from the background colour.
bool IsInk(const QColor& c, const QColor& back) {
    return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 150;
}

bool ColumnHasInk(const QImage& image, int x, int top, int bottom, const QColor& back) {
    for (int y = top; y <= bottom; ++y)
        if (IsInk(image.pixelColor(x, y), back)) return true;
    return false;
}

// The left edge of the second word drawn in area of image: the first column with ink
// after a gap of more than 10 blank columns that follows the first ink; -1 when there is
// none. The background is the colour at the area's right end.
int SecondWordLeft(const QImage& image, const QRect& area) {
    const QColor back = image.pixelColor(area.right() - 1, area.center().y());
    int gap = -1;  // -1 until the first ink
    for (int x = area.left(); x < area.right(); ++x) {
        if (ColumnHasInk(image, x, area.top(), area.bottom(), back)) {
            if (gap > 10) return x;
            gap = 0;
        } else if (gap >= 0) {
            ++gap;
        }
    }
    return -1;
}

// The left edge of the first ink in a widget; -1 when there is none.
int FirstInkLeft(QWidget* w) {
    const QImage image = w->grab().toImage();
    const QColor back = image.pixelColor(image.width() - 1, image.height() / 2);
    for (int x = 0; x < image.width(); ++x)
        if (ColumnHasInk(image, x, 0, image.height() - 1, back)) return x;
    return -1;
}

}  // namespace

class CatMaintTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // A blank work layout, as New prepares it.
    void BlankWorkLayout() { NewCatalogDefinition(env->dir.path(), "NEWCAT", gWorkFieldDefs, gWorkHeader); }

private slots:
    void init() {
        env.Start();
        InitCatalogExtensions();
    }
    void cleanup() { env.Stop(); }

    void editorRowsLieApartAndShareTheirTops() {
        BlankWorkLayout();
        gWorkFieldDefs[20] = {"Picture", kKeySumField};
        gWorkHeader.FieldLength[20] = 40;
        frmCatSetup setup;
        setup.show();
        for (int i = 0; i < kFieldCount; ++i) {
            const QRect name = setup.txtFieldName[i]->geometry();
            QCOMPARE(setup.txtFieldLength[i]->geometry().top(), name.top());
            QCOMPARE(setup.optField[i]->geometry().top(), name.top());
            if (i > 0) QVERIFY(name.top() > setup.txtFieldName[i - 1]->geometry().bottom() + 1);
            QVERIFY(setup.rect().contains(setup.txtFieldLength[i]->geometry()));
            if (i == 20) continue;
            QCOMPARE(setup.txtFieldName[i]->text(), QString("Line %1").arg(i + 1));
            QVERIFY(setup.txtFieldLength[i]->text().isEmpty());
            QVERIFY(!setup.mKeyIcon[i].Shown && !setup.mSumIcon[i].Shown);
        }
        QCOMPARE(setup.txtFieldName[20]->text(), QString("Picture"));
        QCOMPARE(setup.txtFieldLength[20]->text(), QString("40"));
        QVERIFY(setup.mKeyIcon[20].Shown && setup.mSumIcon[20].Shown);
        QVERIFY(setup.rect().contains(setup.panSample->geometry().topLeft()));
        QVERIFY(setup.lblSamp->geometry().right() < setup.panSample->geometry().left());
    }

    void enterWalksNameLengthNextNameAndLettersAreRefused() {
        BlankWorkLayout();
        frmCatSetup setup;
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        setup.txtFieldName[0]->setFocus();
        QTest::keyClick(setup.txtFieldName[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), setup.txtFieldLength[0]);
        QTest::keyClicks(setup.txtFieldLength[0], "1a2");
        QCOMPARE(setup.txtFieldLength[0]->text(), QString("12"));
        QCOMPARE(env->msgs.beeps, 1);
        QTest::keyClick(setup.txtFieldLength[0], Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), setup.txtFieldName[1]);
        setup.txtFieldLength[20]->setFocus();
        QTest::keyClick(setup.txtFieldLength[20], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), setup.txtFieldName[0]);
        QCOMPARE(setup.Editor().CurrentRow(), 0);  // the focus moved; the current row did not

        QTest::mouseClick(setup.txtFieldLength[6], Qt::LeftButton);
        QCOMPARE(setup.Editor().CurrentRow(), 6);
        QVERIFY(setup.optField[6]->isChecked());
        setup.optKey->click();
        QVERIFY(setup.mKeyIcon[6].Shown);
        setup.optKey->click();
        QVERIFY(!setup.mKeyIcon[6].Shown);
    }

    void cancelLeavesTheWorkLayoutAndOkTakesTheRows() {
        BlankWorkLayout();
        gWorkHeader.EntryCount = 7;
        const CatalogHeader header = gWorkHeader;
        const auto defs = gWorkFieldDefs;
        for (bool ok : {false, true}) {
            frmCatSetup setup;
            ModalAnswers answers;
            answers.Then([&](QWidget*) {
                setup.txtFieldName[2]->setText("Title");
                QTest::mouseClick(setup.txtFieldName[2], Qt::LeftButton);
                setup.optSum->click();
                for (int i = 0; i < 70; ++i) setup.cmdAdd->click();
                ClickButton(&setup, ok ? "cmdOK" : "cmdCancel");
            }, "frmCatSetup");
            setup.exec();
            QCOMPARE(gDialogCancelled, !ok);
            if (!ok) {
                QCOMPARE(gWorkHeader.FieldLength, header.FieldLength);
                QCOMPARE(gWorkFieldDefs[2].Name, defs[2].Name);
                QCOMPARE(gWorkFieldDefs[2].Type, defs[2].Type);
            } else {
                QCOMPARE(gWorkHeader.FieldLength[2], int16_t(64));
                QCOMPARE(gWorkHeader.RecordLength, int16_t(81));
                QCOMPARE(gWorkHeader.EntryCount, 7);
                QCOMPARE(gWorkFieldDefs[2].Name, Text("Title         "));
                QCOMPARE(gWorkFieldDefs[2].Type, int16_t(kSumField));
            }
            QVERIFY(env->msgs.shown.empty());
        }
    }

    // An imported catalog's length of 100 shows as it is, without a word, and OK keeps it;
    // typing into that row keeps the limit of 64.
    void aStoredLengthAbove64StaysUntilItsRowIsTyped() {
        BlankWorkLayout();
        gWorkHeader.FieldLength[0] = 100;
        gWorkHeader.FieldLength[1] = 8;
        for (bool typed : {false, true}) {
            frmCatSetup setup;
            ModalAnswers answers;
            answers.Then([&](QWidget*) {
                QCOMPARE(setup.txtFieldLength[0]->text(), QString("100"));
                QVERIFY(env->msgs.shown.empty());
                setup.txtFieldName[1]->setText("Renamed");
                if (typed) {
                    setup.txtFieldLength[0]->setFocus();
                    setup.txtFieldLength[0]->selectAll();
                    QTest::keyClicks(setup.txtFieldLength[0], "99");
                    QCOMPARE(setup.txtFieldLength[0]->text(), QString("64"));
                }
                ClickButton(&setup, "cmdOK");
            }, "frmCatSetup");
            setup.exec();
            QCOMPARE(answers.pending(), 0);
            QVERIFY(!gDialogCancelled);
            QCOMPARE(gWorkHeader.FieldLength[0], int16_t(typed ? 64 : 100));
            QCOMPARE(env->msgs.Texts(), typed ? std::vector<std::string>{"Field Length Maximum is 64"} : std::vector<std::string>{});
            QCOMPARE(gWorkFieldDefs[1].Name, Text("Renamed       "));
            env->msgs.Clear();
            gWorkHeader.FieldLength[0] = 100;
        }
    }

    // A length box takes two digits; a length above 64 is told and set to 64. Typed into
    // row 2's empty box, each case on its own.
    void aLengthBoxTakesTwoDigits() {
        BlankWorkLayout();
        struct Case {
            const char* typed;
            const char* shown;
            int messages;  // "Field Length Maximum is 64"
            int beeps;
        };
        const Case cases[] = {
            {"12", "12", 0, 0}, {"123", "12", 0, 0}, {"99", "64", 1, 0}, {"650", "64", 1, 0}, {"6a4", "64", 0, 1},
        };
        frmCatSetup setup;
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        QLineEdit* box = setup.txtFieldLength[2];
        for (const Case& c : cases) {
            box->clear();
            env->msgs.Clear();
            box->setFocus();
            QTest::keyClicks(box, c.typed);
            QVERIFY2(box->text() == c.shown, c.typed);
            const auto told = std::vector<std::string>(static_cast<size_t>(c.messages), "Field Length Maximum is 64");
            QVERIFY2(env->msgs.Texts() == told, c.typed);
            QVERIFY2(env->msgs.beeps == c.beeps, c.typed);
        }
    }

    // The sample panel is (length + 2) average characters of the dialog's font wide, and the
    // dialog holds it whole for every length up to 64: by its geometry, and on the rendered
    // dialog, whose column at the panel's right edge is the panel's frame. Typing 99 leaves
    // 64 and the widest panel.
    void theSamplePanelShowsWholeForEveryLength() {
        auto w = StartMainWindow();  // the main window's text measures, as in the program
        QVERIFY(w);
        BlankWorkLayout();
        frmCatSetup setup;
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        QCOMPARE(setup.font(), ProgramFont());
        const int average = QFontMetrics(setup.font()).averageCharWidth();
        QVERIFY(average > 0);
        QLineEdit* box = setup.txtFieldLength[0];
        box->setFocus();
        QTest::keyClicks(box, "99");
        QCOMPARE(box->text(), QString("64"));
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Field Length Maximum is 64"});
        for (int length = 64; length >= 1; --length) {
            const QRect panel = setup.panSample->geometry();
            QCOMPARE(panel.width(), (length + 2) * average);
            QVERIFY2(setup.rect().contains(panel), qPrintable(QString::number(length)));
            if (length == 64 || length == 1) {
                const QImage shown = setup.grab().toImage();
                const QRect frame = panel.adjusted(0, 2, 0, -2);
                for (int y = frame.top(); y <= frame.bottom(); ++y)
                    QVERIFY2(shown.pixelColor(panel.right(), y) != shown.pixelColor(panel.right() + 1, y),
                             qPrintable(QString("length %1, row %2").arg(length).arg(y - panel.top())));
            }
            setup.cmdSubtract->click();
        }
        QCOMPARE(box->text(), QString());
        QCOMPARE(setup.panSample->width(), 0);
        w->close();
    }

    // A stored length longer than 64 (an imported catalog's, up to 254): its length box shows
    // it whole, and its sample panel stops at the dialog's edge with its frame; lengths of
    // two digits keep the boxes of the design. The lengths stay as stored.
    void aLongerStoredLengthShowsWholeAndItsSampleStopsAtTheEdge() {
        auto w = StartMainWindow();  // the main window's text measures, as in the program
        QVERIFY(w);
        struct Case {
            std::vector<int> lengths;  // rows 0, 1, ...
            bool designBoxes;          // every length box as wide as the design's
        };
        const Case cases[] = {{{200, 254, 100, 65, 64, 2}, false}, {{64, 9, 12}, true}};
        for (const Case& c : cases) {
            BlankWorkLayout();
            for (size_t i = 0; i < c.lengths.size(); ++i) gWorkHeader.FieldLength[i] = static_cast<int16_t>(c.lengths[i]);
            frmCatSetup setup;
            setup.show();
            setup.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&setup));
            const QFontMetrics fm(setup.font());
            for (int row = 0; row < static_cast<int>(c.lengths.size()); ++row) {
                const QString what = QString("length %1").arg(c.lengths[static_cast<size_t>(row)]);
                setup.optField[static_cast<size_t>(row)]->click();
                QLineEdit* box = setup.txtFieldLength[static_cast<size_t>(row)];
                QCOMPARE(box->text(), QString::number(c.lengths[static_cast<size_t>(row)]));
                // The text with the caret after it, within the box's margins of 2 pixels.
                QVERIFY2(2 + fm.horizontalAdvance(box->text()) + 2 + 2 <= box->width(), qPrintable(what));
                if (c.designBoxes) QCOMPARE(box->width(), TwipsToPixelsX(375));
                const QRect panel = setup.panSample->geometry();
                QVERIFY2(setup.rect().contains(panel), qPrintable(what));
                QVERIFY2(panel.width() > 0, qPrintable(what));
                const QImage shown = setup.grab().toImage();
                for (int y = panel.top() + 2; y <= panel.bottom() - 2; ++y)
                    QVERIFY2(shown.pixelColor(panel.right(), y) != shown.pixelColor(panel.right() + 1, y),
                             qPrintable(what + QString(", row %1 of the panel").arg(y - panel.top())));
            }
            ClickButton(&setup, "cmdOK");
            for (size_t i = 0; i < c.lengths.size(); ++i) QCOMPARE(int(gWorkHeader.FieldLength[i]), c.lengths[i]);
        }
        w->close();
    }

    // Field names are stored in CP437: a character it cannot hold is refused with a beep
    // when typed, and a pasted name holding one is refused whole.
    void nameBoxRefusesWhatTheStoredCodePageCannotHold() {
        BlankWorkLayout();
        frmCatSetup setup;
        setup.show();
        setup.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&setup));
        QLineEdit* name = setup.txtFieldName[3];
        name->setFocus();
        name->selectAll();
        // Typed a key each, as a keyboard layout would send them.
        for (QChar c : QString::fromUtf8("Prix\u20AC \u00E9t\u00E9 \u0160\u4E2D"))
            QTest::sendKeyEvent(QTest::KeyAction::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(name->text(), QString::fromUtf8("Prix \u00E9t\u00E9 "));
        QCOMPARE(env->msgs.beeps, 3);
        name->clear();
        QApplication::clipboard()->setText(QString::fromUtf8("Caf\u00E9\u20AC"));
        name->paste();
        QCOMPARE(name->text(), QString());
        QApplication::clipboard()->setText(QString::fromUtf8("Caf\u00E9"));
        name->paste();
        QCOMPARE(name->text(), QString::fromUtf8("Caf\u00E9"));
    }

    void managerFromTheFileMenuSelectsInReadOnlyUse() {
        MakeTestCatalog(env->dir.path(), "BOOKS", {{"Title", 10, kKeyField}, {"Author", 20}}, {{"One", "A"}});
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(gCatalogName, Text(""));
        QVERIFY(!w->cmdNext->isEnabled());
        gSharedSettings.SecurityCode = -1;
        ModalAnswers answers;
        answers.Then([](QWidget* dialog) {
            auto* m = static_cast<frmCatMaint*>(dialog);
            QCOMPARE(m->lstDB->count(), 1);
            QCOMPARE(m->lstDB->item(0)->text(), QString("BOOKS   \t1"));
            QVERIFY(!m->cmdNew->isEnabled() && !m->cmdDelete->isEnabled() && !m->cmdChangeFormat->isEnabled());
            QVERIFY(m->cmdSelect->isEnabled() && m->cmdBackup->isEnabled());
            QTest::keyClick(m, Qt::Key_Escape);  // no way out but OK
            QVERIFY(!m->close());
            QVERIFY(m->isVisible());
            ClickButton(m, "cmdSelect");
            QCOMPARE(m->lblCurCatalog->text(), QString("BOOKS"));
            ClickButton(m, "cmdOK");
        }, "frmCatMaint");
        w->mnuFCatalogMaintenance->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(gCatalogName, Text("BOOKS"));
        QCOMPARE(w->PanelText("CatName"), std::string("BOOKS"));
        QVERIFY(w->txtFieldData[1]->isVisible());
        QVERIFY(w->mnuEdit->isEnabled() && w->cmdNext->isEnabled() && w->cmdAlpha->isEnabled());
        for (QPushButton* b : {w->cmdSave, w->cmdDelete, w->cmdCopyLast, w->cmdClear}) QVERIFY(!b->isEnabled());
        w->close();
    }

    void longFolderPathsLeaveTheDialogsTheirWidth() {
        // A folder name of 150 characters: the path labels shorten it in the middle, and the
        // manager and the file chooser stay as wide as for a short path.
        const std::string shortDir = env->dir / "CATS";
        const std::string longDir = env->dir / std::string(150, 'f');
        IdleMaintenanceHost host;
        int managerWidth = 0, chooserWidth = 0;
        for (const std::string& folder : {shortDir, longDir}) {
            QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
            MakeTestCatalog(folder, "BOOKS", {{"Title", 10}}, {{"One"}});
            gCatalogDir = folder;
            gProgramDir = folder;  // where the file chooser starts
            frmCatMaint manager(host);
            frmOpen chooser;
            const QString path = QString::fromStdString(folder);
            QCOMPARE(manager.lblDir->toolTip(), path);
            QCOMPARE(chooser.txtPath->toolTip(), path);
            for (QDialog* dialog : {static_cast<QDialog*>(&manager), static_cast<QDialog*>(&chooser)}) {
                dialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QVERIFY(dialog->frameGeometry().width() <= 1024);
                for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                    const QRect r(b->mapTo(dialog, QPoint(0, 0)), b->size());
                    QVERIFY2(dialog->rect().contains(r), qPrintable(b->objectName()));
                }
            }
            if (folder == shortDir) {
                managerWidth = manager.width();
                chooserWidth = chooser.width();
                continue;
            }
            QCOMPARE(manager.width(), managerWidth);
            QCOMPARE(chooser.width(), chooserWidth);
            for (PathLabel* label : {manager.lblDir, chooser.txtPath}) {
                const QString shown = label->text();
                QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
                QVERIFY(shown.startsWith(path.left(4)) && shown.endsWith("fff"));
                QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
            }
        }
    }

    void backupTellsWhereTheCopyWentAndTheFolderListShowsIt() {
        MakeTestCatalog(env->dir.path(), "BOOKS", {{"Title", 10}}, {{"One"}});
        gCatalogDir = env->dir.path();
        const std::string made = env->dir / "BACKUP/BOOKS-20250101-120000";
        ScriptedProgramRunner runner;
        runner.onRun = [&](const std::string&, const std::vector<std::string>&) {
            return QDir().mkpath(QString::fromStdString(made)) ? 0 : 1;
        };
        IdleMaintenanceHost host;
        frmCatMaint manager(host);
        manager.show();
        QVERIFY(manager.dirList->findItems("BACKUP", Qt::MatchExactly).isEmpty());
        ClickButton(&manager, "cmdBackup");
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Catalog BOOKS was backed up to " + made + "."});
        QCOMPARE(env->msgs.shown[0].icon, MsgIcon::Information);
        QCOMPARE(manager.dirList->findItems("BACKUP", Qt::MatchExactly).size(), 1);
    }

    void entriesHeadingStandsOverTheCounts() {
        MakeTestCatalog(env->dir.path(), "A", {{"Title", 10}}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}});
        MakeTestCatalog(env->dir.path(), "B", {{"Title", 10}}, {{"1"}});
        auto w = StartMainWindow();  // the text measures the list's tab stop comes from
        QVERIFY(w);
        gCatalogDir = env->dir.path();
        IdleMaintenanceHost host;
        frmCatMaint manager(host);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        QCOMPARE(manager.lstDB->count(), 2);
        QWidget* view = manager.lstDB->viewport();
        const QImage rows = view->grab().toImage();
        for (int row = 0; row < 2; ++row) {  // the selected line and the other one
            const int count = SecondWordLeft(rows, manager.lstDB->visualItemRect(manager.lstDB->item(row)));
            QVERIFY(count > 0);
            const int countX = view->mapTo(&manager, QPoint(count, 0)).x();
            const int headingX = manager.Label1->mapTo(&manager, QPoint(FirstInkLeft(manager.Label1), 0)).x();
            QVERIFY2(std::abs(countX - headingX) <= 2, qPrintable(QString("%1 %2").arg(countX).arg(headingX)));
        }
        w->close();
    }

    // A fixed dialog: the window cannot be made larger or smaller, and the headings stay
    // right over the catalog list.
    void managerKeepsItsSize() {
        MakeTestCatalog(env->dir.path(), "BOOKS", {{"Title", 10}}, {{"One"}});
        gCatalogDir = env->dir.path();
        IdleMaintenanceHost host;
        frmCatMaint manager(host);
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        const QSize size = manager.size();
        for (const QSize& asked : {size + QSize(300, 240), size - QSize(60, 60)}) {
            manager.resize(asked);
            QCOMPARE(manager.size(), size);
        }
        for (QLabel* heading : {manager.lblDB, manager.Label1}) {
            const int gap = manager.lstDB->y() - (heading->y() + heading->height());
            QVERIFY2(gap >= 0 && gap <= 8, qPrintable(QString::number(gap)));
        }
    }

    // Deleting the open catalog in the manager leaves the main window without a catalog:
    // no name, and neither "SORTED" nor "UNSORTED".
    void deletingTheOpenCatalogBlanksItsSortedPanel_data() {
        QTest::addColumn<int>("sorted");
        QTest::newRow("unsorted") << 0;
        QTest::newRow("sorted") << 1;
    }
    void deletingTheOpenCatalogBlanksItsSortedPanel() {
        QFETCH(int, sorted);
        MakeTestCatalog(env->dir.path(), "BOOKS", {{"Title", 10}}, {{"One"}});
        CatalogSettings settings;
        ReadCatalogSettings("BOOKS", settings);
        settings.Sorted = sorted;
        settings.FirstSorted = settings.LastSorted = sorted;
        QVERIFY(WriteCatalogSettings("BOOKS", settings));
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "BOOKS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(w->PanelText("Sorted"), std::string(sorted ? "SORTED" : "UNSORTED"));
        env->msgs.Answer(MsgAnswer::Yes);  // "Really want to delete catalog BOOKS?"
        ModalAnswers answers;
        answers.Then([](QWidget* dialog) {
            ClickButton(dialog, "cmdDelete");
            ClickButton(dialog, "cmdOK");
        }, "frmCatMaint");
        w->mnuFCatalogMaintenance->trigger();
        QCOMPARE(answers.pending(), 0);
        QVERIFY(!QFile::exists(QString::fromStdString(env->dir / "BOOKS.DAT")));
        QCOMPARE(gCatalogName, Text(""));
        QVERIFY(!w->cmdNext->isEnabled());
        QCOMPARE(w->PanelText("CatName"), std::string());
        QCOMPARE(w->PanelText("Sorted"), std::string());
        w->close();
    }

    void changeFormatRebuildsTheOpenCatalogAndTheScreenFollows() {
        MakeTestCatalog(env->dir.path(), "BOOKS", {{"Title", 10, kKeyField}, {"Author", 20}}, {{"One", "Some Author"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "BOOKS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(gCatalogName, Text("BOOKS"));
        // The layout editor opens inside the manager's answer: a second set of answers
        // (a timer does not fire again inside its own handler).
        ModalAnswers answers, inner;
        answers.Then([&inner](QWidget* dialog) {
            inner.Then([](QWidget* editor) {
                auto* setup = static_cast<frmCatSetup*>(editor);
                QCOMPARE(setup->windowTitle(), QString("Catalog Setup  (BOOKS)"));
                QTest::mouseClick(setup->txtFieldName[1], Qt::LeftButton);
                for (int i = 0; i < 5; ++i) setup->cmdAdd->click();
                ClickButton(setup, "cmdOK");
            }, "frmCatSetup");
            ClickButton(dialog, "cmdChangeFormat");
            ClickButton(dialog, "cmdOK");
        }, "frmCatMaint");
        w->mnuFCatalogMaintenance->trigger();
        QCOMPARE(answers.pending() + inner.pending(), 0);
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Field lengths were changed. About to rebuild catalog."});
        QCOMPARE(gHeader.FieldLength[1], int16_t(25));
        QCOMPARE(w->txtFieldData[1]->maxLength(), 25);
        Entry e;
        ReadEntry(e, gHeader, 1, gDataFile);
        QCOMPARE(e.Field[1], Text("Some Author              "));
        w->close();
    }
};

QTEST_MAIN(CatMaintTest)
#include "tst_catmaint.moc"
