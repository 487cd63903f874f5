// The report maintenance dialog and the layout designer, headless.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "dialogs/qt_formkit.h"
#include "dialogs/scripted_prompts.h"
#include "reports/frmRptMaintenance.h"
#include "reports/frmRptSetup.h"
#include "storage/catalog.h"
#include "storage/reportfile.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

// Exercises the report maintenance dialog and the layout designer without a display, against a
// small test catalog. Before each test, init starts the environment, builds a two-field SONGS
// catalog, loads its definition into the shared globals, and sets the character cell size that the
// designer uses to turn pixels into columns and rows; cleanup stops the environment afterwards.
// The tests drive the forms directly, or through ModalAnswers callbacks that act on a modal window
// once it opens. They check the shared work layout globals, the report format files on disk, and
// the messages and beeps the environment records.
class ReportFormsTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Offscreen has 15 twips per pixel: cells of 7 x 13 pixels.
    static constexpr int kCw = 105;
    static constexpr int kLh = 195;

    // Maps a 1-based column and row to the pixel centre of that cell: column 4, row 2 is 3*105+52
    // = 367 twips across and 195+97 = 292 twips down, before the conversion to pixels.
    static QPoint CellCentre(int col, int row) {
        return {TwipsToPixelsX((col - 1) * kCw + kCw / 2), TwipsToPixelsY((row - 1) * kLh + kLh / 2)};
    }

private slots:
    void init() {
        env.Start();
        // Title is 20 characters wide and Artist 12; the Artist width is what the designer later
        // shows as the length of item 1.
        MakeTestCatalog(env->dir.path(), "SONGS", {{"Title", 20}, {"Artist", 12}}, {{"One", "A"}});
        gCatalogName = "SONGS";
        LoadCatalogDefinition(env->dir.path(), "SONGS", gFieldDefs, gHeader);
        // The designer's grid must match kCw and kLh, or the clicks made through CellCentre land
        // in other cells.
        gCharWidth = kCw;
        gLineHeight = kLh;
    }
    void cleanup() { env.Stop(); }

    void designerPlacesTheCurrentItemAtTheCellClicked() {
        InitLayout();
        frmRptSetup form("  (REPA)");
        form.show();
        QCOMPARE(form.windowTitle(), QString("Edit Report Format  (REPA)"));
        // The combo lists 22 items, with "Entry #" last at index 21; a new layout starts on index
        // 0.
        QCOMPARE(form.cboFieldName->count(), 22);
        QCOMPARE(form.cboFieldName->itemText(21), QString("Entry #"));
        QCOMPARE(form.cboFieldName->currentIndex(), 0);

        // These presses change the line count of the current item, item 0, which then reads 3.
        form.Spin1Up->click();
        form.Spin1Up->click();
        QCOMPARE(form.panNumLines->text(), QString("3"));
        form.cboFieldName->setCurrentIndex(1);
        QCOMPARE(form.panFieldLength->text(), QString("12"));
        // Item 1 is placed at the clicked cell, and its label starts at column 4 (3*kCw twips), is
        // 12 columns wide and one line high, painted black as the current item.
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(4, 2));
        QCOMPARE(gWorkLayout[1].Col, int16_t(4));
        QCOMPARE(gWorkLayout[1].Row, int16_t(2));
        QCOMPARE(form.lblXCoord->text(), QString("4"));
        QCOMPARE(form.lblYCoord->text(), QString("2"));
        QLabel* label = form.lblField[1];
        QVERIFY(label->isVisible());
        QCOMPARE(label->geometry(), QRect(TwipsToPixelsX(3 * kCw), TwipsToPixelsY(kLh), TwipsToPixelsX(12 * kCw),
                                          TwipsToPixelsY(kLh)));
        QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));

        // Below the end-of-entry line nothing is placed; a click on the label chooses it.
        form.cboFieldName->setCurrentIndex(0);
        // Choosing item 0 takes the current-item colour off item 1's label.
        QVERIFY(form.lblField[1]->palette().color(QPalette::Window) != QColor(Qt::black));
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(30, 3));
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(30, 4));
        QCOMPARE(gWorkLayout[0].Row, int16_t(3));
        QCOMPARE(gWorkLayout[0].Col, int16_t(30));
        // Column 6 of row 2 lies inside item 1's label (columns 4 to 15), so the click chooses
        // item 1 and does not move item 0 there.
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(6, 2));
        QCOMPARE(form.cboFieldName->currentIndex(), 1);
        QCOMPARE(gWorkLayout[1].Col, int16_t(4));

        // Titles that would crowd two items of a row are refused and the box is unticked.
        form.cboFieldName->setCurrentIndex(0);
        // With item 0 at column 20 of row 2, titles would widen item 1's 28-column label to end at
        // column 31, past column 20, so ticking the box is refused.
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(20, 2));
        QCOMPARE(gWorkLayout[0].Row, int16_t(2));
        form.chkTitles->click();
        QVERIFY(!form.chkTitles->isChecked());
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Title is too close to another field. Increase spacing."});
        QCOMPARE(env->msgs.beeps, 1);
        // Width 0 in the header keeps titles off after the refusal, and item 1's label stays 12
        // columns wide.
        QCOMPARE(gWorkLayoutHeader.Width, int16_t(0));
        QCOMPARE(label->width(), TwipsToPixelsX(12 * kCw));
        // Moving item 0 back to row 3 leaves row 2 with item 1 alone, so the next tick is allowed.
        QTest::mouseClick(&form, Qt::LeftButton, {}, CellCentre(30, 3));
        QCOMPARE(gWorkLayout[0].Row, int16_t(3));

        form.chkTitles->click();
        QVERIFY(form.chkTitles->isChecked());
        QCOMPARE(label->width(), TwipsToPixelsX(28 * kCw));
        // Return accepts the designer; the header then records titles on as Width 1.
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!gDialogCancelled);
        QCOMPARE(gWorkLayoutHeader.Width, int16_t(1));
    }

    void designerRemoveThenOkWritesTheItemUnplaced() {
        InitLayout();
        // Both items are written placed on row 1, so that the file read back shows which item the
        // Remove took off.
        gWorkLayout[0].Col = gWorkLayout[0].Row = 1;
        gWorkLayout[1].Col = 25;
        gWorkLayout[1].Row = 1;
        QVERIFY(WriteReportFormat("REPA", gWorkLayout, gWorkLayoutHeader));
        // The layout is cleared again, so the designer must read REPA from its file and not from
        // what the globals held.
        InitLayout();
        frmRptMaintenance form;
        form.show();
        ModalAnswers answers;
        answers.Then(
            [](QWidget* w) {
                auto* designer = qobject_cast<frmRptSetup*>(w);
                QVERIFY(designer);
                designer->cboFieldName->setCurrentIndex(1);
                QVERIFY(designer->lblField[1]->isVisible());
                designer->cmdRemove->click();
                QVERIFY(!designer->lblField[1]->isVisible());
                ClickButton(w, "cmdOK");
            },
            "frmRptSetup");
        form.cmdDesign->click();
        // Zero pending answers proves that the Design button really opened the designer modally.
        QCOMPARE(answers.pending(), 0);
        RptLayout back{};
        RptField backHeader{};
        QVERIFY(ReadReportFormat("REPA", back, backHeader));
        QCOMPARE(back[1].Row, int16_t(0));
        QCOMPARE(back[1].Col, int16_t(0));
        QCOMPARE(back[0].Row, int16_t(1));
        QCOMPARE(back[0].Col, int16_t(1));
    }

    // A click gives an arrow button the focus, as every other button; Enter then presses
    // that button again: the item moves once more, the designer stays open, and the layout
    // file is not written.
    void enterAfterAClickOnAnArrowPressesTheArrowAgain() {
        InitLayout();
        // The arrows move item 0 right, down, left and up, twice each, so a correct run ends back
        // at column 10, row 3.
        gWorkLayout[0].Lines = 5;
        gWorkLayout[0].Col = 10;
        gWorkLayout[0].Row = 3;
        QVERIFY(WriteReportFormat("REPA", gWorkLayout, gWorkLayoutHeader));
        // The bytes are kept to prove that Cancel leaves the file as it was written.
        const std::string before = ReadFileBytes(ReportFormatPath("REPA"));
        InitLayout();
        frmRptMaintenance form;
        form.show();
        struct Press {
            const char* arrow;
            int dCol, dRow;  // one move
        };
        const Press presses[] = {{"cmdRight", 1, 0}, {"cmdDown", 0, 1}, {"cmdLeft", -1, 0}, {"cmdUp", 0, -1}};
        QStringList faults;
        ModalAnswers answers;
        answers.Then(
            [&](QWidget* w) {
                auto* designer = qobject_cast<frmRptSetup*>(w);
                QVERIFY(designer);
                auto at = [](int col, int row) { return gWorkLayout[0].Col == col && gWorkLayout[0].Row == row; };
                for (const Press& p : presses) {
                    const int col = gWorkLayout[0].Col, row = gWorkLayout[0].Row;
                    auto* arrow = designer->findChild<QToolButton*>(p.arrow);
                    QTest::mouseClick(arrow, Qt::LeftButton);
                    // Failures are gathered, not asserted, because a QVERIFY inside the lambda
                    // only leaves the lambda; all four arrows are reported together at the end.
                    if (!at(col + p.dCol, row + p.dRow)) faults << QString(p.arrow) + " clicked";
                    // Keys go to the focused control, or to the window when none has the focus.
                    QWidget* focus = designer->focusWidget();
                    QTest::keyClick(focus ? focus : designer, Qt::Key_Return);
                    if (!designer->isVisible()) {
                        faults << QString(p.arrow) + ": Enter closed the designer";
                        // The designer is already closed here, so the loop stops and Cancel is not
                        // clicked.
                        return;
                    }
                    if (!at(col + 2 * p.dCol, row + 2 * p.dRow)) faults << QString(p.arrow) + " then Enter";
                }
                ClickButton(w, "cmdCancel");
            },
            "frmRptSetup");
        // Row 0 is REPA, the only report, so Design opens it.
        form.lstReport->setCurrentRow(0);
        form.cmdDesign->click();
        QCOMPARE(answers.pending(), 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
        QVERIFY(ReadFileBytes(ReportFormatPath("REPA")) == before);
    }

    void designerCancelAndEscapeReportCancelled() {
        for (const char* how : {"button", "escape"}) {
            InitLayout();
            frmRptSetup form("   (REPA)");
            form.show();
            // The flag is reset on each pass so that a value left over from the earlier pass
            // cannot satisfy the check.
            gDialogCancelled = false;
            if (QString(how) == "button")
                form.cmdCancel->click();
            else
                QTest::keyClick(&form, Qt::Key_Escape);
            QVERIFY2(gDialogCancelled, how);
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
    }

    void maintenanceOpensTheDesignerWithTheReportsName() {
        ScriptedPrompts prompts;
        frmRptMaintenance form;
        form.show();
        QCOMPARE(form.lstReport->count(), 0);
        QVERIFY(form.cmdNew->isEnabled());
        // With no reports listed, New is the only enabled command besides OK.
        for (QPushButton* b : {form.cmdDesign, form.cmdCopy, form.cmdRename, form.cmdDelete, form.cmdSelect})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

        QString title;
        auto closeDesignerWith = [&title](const char* button) {
            return [&title, button](QWidget* w) {
                title = w->windowTitle();
                ClickButton(w, button);
            };
        };
        ModalAnswers answers;
        answers.Then(closeDesignerWith("cmdOK"), "frmRptSetup");
        // The prompt is answered in lower case; the list and the designer title show the name in
        // upper case.
        prompts.Answer("repc");
        form.cmdNew->click();
        QCOMPARE(title, QString("Edit Report Format  (REPC)"));
        QCOMPARE(form.lstReport->count(), 1);
        QCOMPARE(form.lstReport->currentItem()->text(), QString("REPC"));
        QVERIFY(form.cmdDesign->isEnabled());
        QVERIFY(ReportFormatExists("REPC"));

        answers.Then(closeDesignerWith("cmdCancel"), "frmRptSetup");
        form.cmdDesign->click();
        // Design passes the name with one more leading space than New does, as the two titles
        // show.
        QCOMPARE(title, QString("Edit Report Format   (REPC)"));

        form.cmdSelect->click();
        QCOMPARE(form.lblCurrentReport->text(), QString("REPC"));
        QCOMPARE(gReportName, Text("REPC"));
        QCOMPARE(answers.pending(), 0);
    }

    void maintenanceOkAnswersEnterAndEscape() {
        InitLayout();
        QVERIFY(WriteReportFormat("REPA", gWorkLayout, gWorkLayoutHeader));
        // A new form is made on each pass, because either key closes it as Accepted without
        // choosing a report.
        for (auto key : {Qt::Key_Return, Qt::Key_Escape}) {
            frmRptMaintenance form;
            form.show();
            form.lstReport->setFocus();
            QTest::keyClick(form.lstReport, key);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(gReportName, Text());  // Enter in the list does not select
        }
    }

    void readOnlyUseLeavesSelectAndOk() {
        InitLayout();
        QVERIFY(WriteReportFormat("REPA", gWorkLayout, gWorkLayoutHeader));
        // A security code of -1 makes the dialog read-only; the enabled states are already set
        // without showing it.
        gSharedSettings.SecurityCode = -1;
        frmRptMaintenance form;
        for (QPushButton* b : {form.cmdNew, form.cmdDesign, form.cmdCopy, form.cmdRename, form.cmdDelete})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(form.cmdSelect->isEnabled());
        QVERIFY(form.cmdOK->isEnabled());
    }

    void reportsMenuOpensTheDialog() {
        auto w = StartMainWindow();
        QVERIFY(w);
        ModalAnswers answers;
        QString caption;
        answers.Then(
            [&](QWidget* dialog) {
                caption = dialog->windowTitle();
                ClickButton(dialog, "cmdOK");
            },
            "frmRptMaintenance");
        // The menu item opens the maintenance dialog modally; the answer records its caption and
        // closes it with OK.
        w->mnuRSelectLayout->trigger();
        QCOMPARE(caption, QString("Report Maintenance"));
    }
};

// Creates the application and runs each private slot, with init before it and cleanup after.
QTEST_MAIN(ReportFormsTest)
#include "tst_reportforms.moc"
