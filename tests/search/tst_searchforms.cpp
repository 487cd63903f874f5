// The search and criteria dialogs, headless, and the speed search from the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <QScreen>
#include <QWindow>
#include <map>

#include "dialogs/scripted_prompts.h"
#include "entry/screenlayout.h"
#include "search/frmCriteria.h"
#include "search/frmSearch.h"
#include "search/qt_criteriarows.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"
#include "support/testkit.h"

class SearchForms : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Opens a catalog whose fields 3 and 7 have no length; fields 0 and 20 are key fields.
    void OpenCatalog(bool keyFields = true) {
        std::vector<FieldSpec> fields(kFieldCount, FieldSpec{"Field", 10, kPlainField});
        fields[0] = {"Title", 20, keyFields ? kKeyField : kPlainField};
        fields[1] = {"Artist", 20, kPlainField};
        fields[3] = {"Gone", 0, kPlainField};
        fields[7] = {"Gone too", 0, kPlainField};
        fields[20] = {"Names", 30, keyFields ? kKeyField : kPlainField};
        MakeTestCatalog(env->dir.path(), "SONGS", fields, {{"Love Me", "Ann"}, {"Mellow", "Bob"}});
        gCatalogName = "SONGS";
        gDataFile = ::OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
    }

    static QLineEdit* Box(QWidget* form, int i) {
        return form->findChild<QLineEdit*>(QStringLiteral("txtFieldData(%1)").arg(i));
    }
    static QColor BoxColour(QWidget* form, int i) { return Box(form, i)->palette().color(QPalette::Base); }

    // What inside line i's frame (the box and the strips between it and the frame's side
    // lines, 3 pixels out) is drawn in image in other than colour (or its inverse, the
    // caret's); empty when nothing is.
    static QString LineFault(const QImage& image, QWidget* form, int i, const QColor& colour) {
        QLineEdit* box = Box(form, i);
        const QRect area = QRect(box->mapTo(form, QPoint(0, 0)), box->size()).adjusted(-2, 0, 3, 0);
        const QColor caret(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c != colour && c != caret)
                    return QString("(%1, %2) is %3, the box %4").arg(x - area.left() - 2).arg(y - area.top()).arg(c.name(), colour.name());
            }
        }
        return QString();
    }

    // What of the sunken frame around each shown box of the criteria rows is not drawn
    // whole in image, a grab of form (the rows' window or the rows themselves): its four
    // lines, black at the top and left and white at the bottom and right (a corner takes the
    // colour of the line drawn last), each pixel of them inside the rows widget. Empty when
    // every frame is whole.
    static QString FrameFault(const QImage& image, QWidget* form, const CriteriaRows* rows) {
        for (const QLineEdit* box : rows->txtFieldData) {
            if (box->isHidden()) continue;
            const QRect g = box->geometry();
            std::map<std::pair<int, int>, QColor> frame;
            for (const FrameLine& line : SunkenFrameLines(g.x(), g.y(), g.width(), g.height(), 1, 1))
                for (int x = line.x1; x <= line.x2; ++x)
                    for (int y = line.y1; y <= line.y2; ++y) frame[{x, y}] = line.dark ? QColor(Qt::black) : QColor(Qt::white);
            for (const auto& [xy, colour] : frame) {
                const auto [x, y] = xy;
                const QPoint at = rows->mapTo(form, QPoint(x, y));
                const bool inside = rows->rect().contains(x, y) && image.rect().contains(at);
                if (!inside || image.pixelColor(at) != colour)
                    return QString("%1: its frame at (%2, %3) is %4, not %5")
                        .arg(box->objectName())
                        .arg(x)
                        .arg(y)
                        .arg(inside ? image.pixelColor(at).name() : QString("cut off"), colour.name());
            }
        }
        return QString();
    }

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    // Every frame of the criteria rows is drawn whole: the rows at their least size, and
    // the search and criteria dialogs at every size they take, from the least one and the
    // sizes a window may first get on screens of 1024 x 768, 1366 x 768 and 1920 x 1080 (two
    // thirds of the screen) to a large one. All 21 fields have a length.
    void everyFrameOfTheCriteriaRowsIsWholeAtEverySize() {
        std::vector<FieldSpec> fields;
        for (int i = 0; i < kFieldCount; ++i) fields.push_back({"Field " + std::to_string(i), 10 + i});
        MakeTestCatalog(env->dir.path(), "WIDE", fields, {});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "WIDE")});
        auto w = StartMainWindow();  // the program's font measures, as the rows use them
        QVERIFY(w);
        for (const int rowCount : {20, kFieldCount}) {
            CriteriaRows rows(nullptr, rowCount, kFieldNameLength * gMaxCharWidth);
            rows.show();
            rows.resize(rows.minimumSize());
            const QString fault = FrameFault(rows.grab().toImage(), &rows, &rows);
            QVERIFY2(fault.isEmpty(), qPrintable(QString("%1 rows at their least size: %2").arg(rowCount).arg(fault)));
        }
        gCriteriaMode = kCriteriaSearch;
        frmSearch search;
        frmCriteria criteria;
        const QSize sizes[] = {{1, 1}, {682, 512}, {910, 512}, {1280, 720}, {1600, 1000}};
        const std::pair<QDialog*, const CriteriaRows*> forms[] = {{&search, search.rows}, {&criteria, criteria.rows}};
        for (const auto& [form, rows] : forms) {
            form->show();
            for (const QSize& asked : sizes) {
                form->resize(asked);
                QCoreApplication::processEvents();
                const QString fault = FrameFault(form->grab().toImage(), form, rows);
                QVERIFY2(fault.isEmpty(), qPrintable(QString("%1 asked to be %2 x %3, %4 x %5: %6")
                                                         .arg(form->objectName())
                                                         .arg(asked.width())
                                                         .arg(asked.height())
                                                         .arg(form->width())
                                                         .arg(form->height())
                                                         .arg(fault)));
            }
            form->hide();
        }
    }

    void linesOfFieldsWithoutLengthAreHiddenAndSearchHasNoField20Line() {
        OpenCatalog();
        // Texts left over from a catalog that had those fields are never shown or stored.
        gSearchCriteriaCount = 2;
        gSearchCriteria[0] = {3, "left over"};
        gSearchCriteria[1] = {1, "Ann"};
        frmSearch search;
        search.show();
        gCriteriaMode = kCriteriaSearch;
        frmCriteria criteria;
        criteria.show();
        for (QDialog* form : {static_cast<QDialog*>(&search), static_cast<QDialog*>(&criteria)}) {
            for (int i : {3, 7}) {
                QVERIFY(!Box(form, i)->isVisible());
                QVERIFY(!form->findChild<QLabel*>(QStringLiteral("lblFieldName(%1)").arg(i))->isVisible());
            }
            QVERIFY(Box(form, 1)->isVisible());
            QCOMPARE(Box(form, 1)->text(), QString("Ann"));
            QCOMPARE(Box(form, 3)->text(), QString());
        }
        QVERIFY(Box(&search, 20) == nullptr);
        QVERIFY(Box(&criteria, 20)->isVisible());
        QCOMPARE(criteria.windowTitle(), QString("Setup Search Criteria"));
        // Rows are a one-line box's height plus 3 pixels apart.
        QCOMPARE(Box(&search, 1)->y() - Box(&search, 0)->y(), Box(&search, 0)->height() + 3);
    }

    void keyLineIsRedInAlphabeticalOrderOnly() {
        OpenCatalog();
        gKeyField = 0;
        gSearchMode = kSearchAlpha;
        frmSearch search;
        QCOMPARE(BoxColour(&search, 0), QColor(255, 0, 0));
        QCOMPARE(BoxColour(&search, 1), QColor(192, 192, 192));
        search.optSequential->setChecked(true);
        QCOMPARE(BoxColour(&search, 0), QColor(192, 192, 192));
        QVERIFY(!search.cboKeyFields->isEnabled());
        QVERIFY(!search.cmdSetStart->isEnabled());
        // The list holds both key fields, field 20 included.
        QCOMPARE(search.cboKeyFields->count(), 2);
    }

    // With two key fields, the red line follows the Key Field combo and the order options as
    // drawn on the screen, not only as repainted whole: at each step every box, with the
    // strips between it and its frame, is all red on the key line and all grey elsewhere.
    void theKeyLineIsDrawnWholeInItsColourAtEveryChange() {
        const std::vector<FieldSpec> fields = {{"Title", 20, kKeyField}, {"Author", 20, kKeyField}, {"Year", 4, kPlainField}};
        MakeTestCatalog(env->dir.path(), "BOOKS", fields, {{"Emma", "Austen", "1815"}});
        QVERIFY(RebuildAllIndexes(env->dir.path(), "BOOKS"));
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "BOOKS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        struct Step {
            const char* what;
            std::function<void(frmSearch&)> act;
            int redLine;  // -1: none
        };
        const Step steps[] = {
            {"opened by Alpha", [](frmSearch&) {}, 0},
            {"key field Author", [](frmSearch& f) { f.cboKeyFields->setCurrentIndex(1); }, 1},
            {"key field Title again", [](frmSearch& f) { f.cboKeyFields->setCurrentIndex(0); }, 0},
            {"sequential order", [](frmSearch& f) { f.optSequential->click(); }, -1},
            {"alphabetical order again", [](frmSearch& f) { f.optAlpha->click(); }, 0},
        };
        QStringList faults;
        ModalAnswers answers;
        answers.Then(
            [&](QWidget* form) {
                auto& search = *static_cast<frmSearch*>(form);
                // The test's screen is small: the dialog gets the room its columns ask for.
                search.resize(search.sizeHint());
                for (const Step& step : steps) {
                    step.act(search);
                    QCoreApplication::processEvents();
                    const QImage shown = form->windowHandle()->screen()->grabWindow(form->winId()).toImage();
                    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
                        const QColor colour = i == step.redLine ? QColor(255, 0, 0) : QColor(192, 192, 192);
                        const QString fault = LineFault(shown, form, i, colour);
                        if (!fault.isEmpty()) faults << QString("%1: line %2: %3").arg(step.what).arg(i).arg(fault);
                    }
                }
                ClickButton(form, "cmdCancel");
            },
            "frmSearch");
        QTest::mouseClick(w->cmdAlpha, Qt::LeftButton);
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(faults.join("\n"), QString());
    }

    void okWithoutKeyTextAnsweredNoKeepsTheDialogOpenWithTheListRebuilt() {
        OpenCatalog();
        gKeyField = 0;
        gSearchMode = kSearchAlpha;
        gSearchCriteriaCount = 1;
        gSearchCriteria[0] = {0, "old"};
        frmSearch search;
        Box(&search, 0)->clear();
        Box(&search, 1)->setText("Bob ");
        env->msgs.Answer(MsgAnswer::No);
        search.show();
        QTest::mouseClick(search.cmdOK, Qt::LeftButton);
        QVERIFY(search.isVisible());
        QCOMPARE(env->msgs.Texts().size(), size_t{1});
        QCOMPARE(gSearchCriteriaCount, 1);
        QCOMPARE(gSearchCriteria[0].FieldNo, 1);
        QCOMPARE(QString::fromStdString(gSearchCriteria[0].Text), QString("Bob "));
        QVERIFY(!FileExists(gIniPath));
    }

    void clearThenCancelKeepsTheList() {
        OpenCatalog();
        gSearchCriteriaCount = 1;
        gSearchCriteria[0] = {1, "Ann"};
        frmSearch search;
        search.show();
        QTest::mouseClick(search.cmdClear, Qt::LeftButton);
        QCOMPARE(Box(&search, 1)->text(), QString());
        QTest::mouseClick(search.cmdCancel, Qt::LeftButton);
        QVERIFY(gDialogCancelled);
        QCOMPARE(gSearchCriteriaCount, 1);
        QCOMPARE(QString::fromStdString(gSearchCriteria[0].Text), QString("Ann"));
    }

    void noKeyFieldForcesSequentialOrder() {
        OpenCatalog(false);
        gSearchMode = kSearchAlpha;
        gKeyField = 4;
        frmSearch search;
        QVERIFY(!search.optAlpha->isEnabled());
        QVERIFY(search.optSequential->isChecked());
        QCOMPARE(gSearchMode, int(kSearchSequential));
        QCOMPARE(search.cboKeyFields->count(), 0);
        search.show();
        QTest::mouseClick(search.cmdOK, Qt::LeftButton);
        QCOMPARE(gKeyField, 4);
        QCOMPARE(gSearchMode, int(kSearchSequential));
        QVERIFY(!gDialogCancelled);
    }

    void criteriaDialogEditsTheListOfItsModeAndCancelKeepsIt() {
        OpenCatalog();
        gCriteriaMode = kCriteriaEnd;
        {
            frmCriteria form;
            QCOMPARE(form.windowTitle(), QString("Setup Alpha Ending Point"));
            Box(&form, 20)->setText("Pic ");
            form.show();
            QTest::mouseClick(form.cmdOK, Qt::LeftButton);
        }
        QCOMPARE(gEndPointCount, 1);
        QCOMPARE(gEndPoint[0].FieldNo, 20);
        QCOMPARE(QString::fromStdString(gEndPoint[0].Text), QString("Pic "));
        {
            frmCriteria form;
            Box(&form, 20)->clear();
            form.show();
            QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
        }
        QVERIFY(gDialogCancelled);
        QCOMPARE(gEndPointCount, 1);
    }

    // Starts the main window on a catalog of two songs with a key field, sequential order.
    std::unique_ptr<frmZELMain> StartOnSongs() {
        std::vector<FieldSpec> fields = {{"Title", 20, kKeyField}, {"Artist", 20, kPlainField}};
        MakeTestCatalog(env->dir.path(), "SONGS", fields, {{"Mellow", "Ann"}, {"Love Me", "Bob"}});
        if (!RebuildAllIndexes(env->dir.path(), "SONGS")) return nullptr;
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "SONGS"), "[Search]", "SearchMode=1"});
        return StartMainWindow();
    }

    void viewSearchRunsTheSearchUnlessCancelled() {
        auto w = StartOnSongs();
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then([](QWidget* form) { ClickButton(form, "cmdCancel"); }, "frmSearch");
        w->mnuVSearch->trigger();
        QCOMPARE(w->PanelText("SearchMode"), std::string("Make Entries"));
        answers.Then(
            [](QWidget* form) {
                Box(form, 1)->setText("bob");
                ClickButton(form, "cmdOK");
            },
            "frmSearch");
        QTest::mouseClick(w->cmdSequential, Qt::LeftButton);
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(w->txtFieldData[0]->text(), QString("Love Me"));
        QCOMPARE(w->PanelText("SearchMode"), std::string("Seq Search"));
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 2"));
        QVERIFY(w->menuBar()->isEnabled());
        QVERIFY(w->centralWidget()->isEnabled());
    }

    void speedSearchLeavesOneLineAndOrderZeroWithoutWritingTheIni() {
        auto w = StartOnSongs();
        QVERIFY(w);
        const std::string ini = ReadFileBytes(env->dir / "ZEL.INI");
        QVERIFY(w->mnuVSpeed1->isVisible());
        ScriptedPrompts prompts;
        prompts.Answer(Text("lo"));
        gSearchCriteriaCount = 2;
        w->mnuVSpeed1->trigger();
        QCOMPARE(gSearchCriteriaCount, 1);
        QCOMPARE(gSearchCriteria[0].FieldNo, 0);
        QCOMPARE(QString::fromStdString(gSearchCriteria[0].Text), QString("lo"));
        QCOMPARE(gKeyField, 0);
        QCOMPARE(gSearchMode, int(kSearchAlpha));
        QCOMPARE(w->txtFieldData[0]->text(), QString("Love Me"));
        QCOMPARE(w->PanelText("SearchMode"), std::string("Alpha Search"));
        QVERIFY(w->menuBar()->isEnabled());
        QCOMPARE(ReadFileBytes(env->dir / "ZEL.INI"), ini);
        QCOMPARE(QString::fromStdString(prompts.asked.at(0).caption), QString("Search for ") + w->lblFieldName[0]->text());
    }
};

QTEST_MAIN(SearchForms)
#include "tst_searchforms.moc"
