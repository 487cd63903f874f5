// The main window as a whole: its menus, buttons and status panels, the no-catalog
// state, the window's keys, help and about, and an exit that writes nothing.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "maintenance/frmCatMaint.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "platform/scripted_helpviewer.h"
#include "reports/frmReportDest.h"
#include "reports/frmRptMaintenance.h"
#include "storage/catalog.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {


// Contrast ratio of two colours, from 1 (the same) to 21 (black on white): the relative
// luminances of the two, each plus 0.05, the lighter over the darker.
double Contrast(const QColor& a, const QColor& b) {
    // Each channel from 0 to 1 is made linear first: values up to 0.03928 are divided by 12.92,
    // and higher ones are raised to the power 2.4. The three channels are then weighted green over
    // red over blue. As an example, grey 0xC0 (0.753) gives ((0.753 + 0.055) / 1.055)^2.4 ≈ 0.527,
    // so black on that grey comes to 0.577 / 0.05 ≈ 11.5.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How text drawn in area of image reads: the contrast of the pixel that stands out most
// from the area's commonest colour (the background) against that colour.
double DrawnContrast(const QImage& image, const QRect& area) {
    // Every pixel of the area is counted, with the right and bottom edges included, as
    // QRect::bottom() and right() are inclusive.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    // On a tie for the commonest colour, max_element keeps the first one found, which is the
    // lowest QRgb in the map.
    const QColor back(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first);
    // Starting at 1 makes an area of one colour read as 1, meaning no text shows.
    double most = 1;
    for (const auto& [rgb, n] : counts) most = std::max(most, Contrast(QColor(rgb), back));
    return most;
}

// A rendering of a control's text: the window that holds it, grabbed, and where the text is.
struct DrawnText {
    QImage image;
    QRect area;
};

// The inside of a button (within its bevel), in the grab of its window.
DrawnText ButtonText(QWidget* window, QWidget* button) {
    window->show();
    // The window is shown before it is grabbed so that it is laid out. The button's origin is
    // mapped into the window's coordinates, and 4 pixels come off each side to leave out the
    // bevel.
    return {window->grab().toImage(), QRect(button->mapTo(window, QPoint(0, 0)), button->size()).adjusted(4, 4, -4, -4)};
}

// The string lists only plain files, sorted by name, as "name=digest" joined by ";". Adding,
// removing or changing any file therefore changes the string.
QString DirectoryDigest(const std::string& dir) {
    QStringList parts;
    for (const QFileInfo& f : QDir(QString::fromStdString(dir)).entryInfoList(QDir::Files, QDir::Name))
        parts << f.fileName() + "=" + QString::fromStdString(FileDigest(f.absoluteFilePath().toStdString()));
    return parts.join(";");
}

}  // namespace

// Each test runs inside a fresh QtZelCaseHolder, started in init and stopped in cleanup. Its dir
// and msgs members are what the tests inspect.
class MainWindowTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    // A "&" in a caption marks the access letter, and "&&" shows a literal ampersand. An empty
    // shortcut means the item has none.
    void menusItemsCaptionsShortcutsAndSeparators() {
        frmZELMain w;
        struct Item {
            const char* name;  // "-" for a separator
            const char* caption;
            const char* shortcut;
        };
        struct Menu {
            const char* name;
            const char* caption;
            std::vector<Item> items;
        };
        const std::vector<Menu> menus = {
            {"mnuFile", "&File",
             {{"mnuFCatalogMaintenance", "&Catalog Maintenance", ""}, {"mnuFPrintSetup", "Print &Setup", ""},
              {"mnuVPrintEntry", "Print &Current Entry", ""}, {"mnuFEjectPage", "&Eject Page", ""},
              {"-", "", ""}, {"mnuFExit", "E&xit", ""}}},
            {"mnuEdit", "&Edit",
             {{"mnuESaveEntry", "&Save Entry", "F5"}, {"mnuEEraseScreen", "&Erase Screen", "F7"},
              {"mnuEDeleteEntry", "&Delete Entry", "F4"}, {"mnuEUndeleteEntry", "&Undelete Entry", ""},
              {"-", "", ""}, {"mnuECopyPrev", "Copy &Any Previous", ""}, {"mnuECopyLast", "Copy &Last", "F3"},
              {"-", "", ""}, {"mnuEMemo", "&Memo", ""}, {"mnuERemoveMemo", "&Remove Memo", ""},
              {"-", "", ""}, {"mnuEPicSound", "Picture/Sound", ""}}},
            {"mnuView", "&View",
             {{"mnuVSelNumber", "Select &Number", ""}, {"mnuVPrevious", "&Previous", "F1"},
              {"mnuVNext", "Ne&xt", "F2"}, {"-", "", ""}, {"mnuVListRange", "List &Range", ""},
              {"mnuVListAlpha", "List &Alphabetically", ""}, {"-", "", ""}, {"mnuVSearch", "&Search", ""},
              {"mnuVReplace", "Search && Rep&lace", ""}, {"mnuVGlobalSearch", "&Global Search", ""},
              {"mnuVFindDeleted", "Find &Deleted", ""}, {"mnuVSpeed1", "", ""}, {"mnuVSpeed2", "", ""},
              {"mnuVSpeed3", "", ""}, {"-", "", ""}, {"mnuVShowBMP", "Picture", ""}, {"mnuVPlayWav", "Sound", ""},
              {"mnuVThumbnail", "Thumbnail", ""}, {"-", "", ""}, {"mnuVTotals", "Totals", ""}}},
            {"mnuReports", "&Reports", {{"mnuOSetup", "&Setup", ""}, {"mnuRSelectLayout", "&Report Maintenance", ""}}},
            {"mnuUtilities", "&Utilities",
             {{"mnuUReIndex", "&ReIndex", ""}, {"mnuUSort", "&Sort", ""}, {"mnuUCopyEntries", "Copy &Entries", ""},
              {"mnuUEliminateDeleted", "Eliminate Deleted", ""}, {"mnuUSetSecurityCode", "Set Security &Code", ""},
              {"mnuUSetupMacro", "Setup &Macro", ""}}},
            {"mnuHelp", "&Help", {{"mnuHContents", "Contents", ""}, {"-", "", ""}, {"mnuHAbout", "&About", ""}}},
        };
        // The menu bar's order must match the table's order, and so must each menu's items,
        // separators included.
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(bar.size(), static_cast<qsizetype>(menus.size()));
        for (size_t m = 0; m < menus.size(); ++m) {
            QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), QString(menus[m].name));
            QCOMPARE(menu->title(), QString(menus[m].caption));
            const QList<QAction*> items = menu->actions();
            QCOMPARE(items.size(), static_cast<qsizetype>(menus[m].items.size()));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const Item& want = menus[m].items[static_cast<size_t>(i)];
                QAction* a = items[i];
                if (QString(want.name) == "-") {
                    QVERIFY2(a->isSeparator(), menus[m].name);
                    continue;
                }
                QCOMPARE(a->objectName(), QString(want.name));
                QCOMPARE(a->text(), QString(want.caption));
                QCOMPARE(a->shortcut().toString(), QString(want.shortcut));
            }
        }
        // The three speed items are in the View menu with empty captions but are never visible.
        // Thumbnail starts checked.
        for (QAction* speed : {w.mnuVSpeed1, w.mnuVSpeed2, w.mnuVSpeed3}) QVERIFY(!speed->isVisible());
        QVERIFY(w.mnuVThumbnail->isCheckable() && w.mnuVThumbnail->isChecked());
    }

    void buttonsAndStatusPanels() {
        frmZELMain w;
        struct Button {
            const char* name;
            const char* caption;
            int left, width;  // pixels at 96 dpi (twips / 15)
        } buttons[] = {{"cmdPrevious", "Previous", 0, 73}, {"cmdNext", "Next", 72, 81},
                       {"cmdCopyLast", "Copy Last", 152, 81}, {"cmdDelete", "Delete", 232, 81},
                       {"cmdSave", "Save", 312, 81}, {"cmdAlpha", "Alpha ", 392, 81},
                       {"cmdClear", "Clear", 472, 81}, {"cmdSequential", "Sequential", 552, 81}};
        // The count covers every push button in the window, so any extra button fails the test.
        // "Alpha " keeps its trailing space.
        QCOMPARE(w.findChildren<QPushButton*>().size(), 8);
        for (const Button& b : buttons) {
            auto* button = w.findChild<QPushButton*>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString(b.caption));
            // All buttons sit at y 0 and are 17 high. Each overlaps its neighbour by one pixel: 0
            // + 73 reaches past 72, and 72 + 81 reaches past 152.
            QCOMPARE(button->geometry(), QRect(b.left, 0, b.width, 17));
        }
        struct Panel {
            const char* key;
            const char* text;
            int width;  // 0 = takes the room left over
        } panels[] = {{"Entry", "Entry # 999999", 100}, {"CatName", "", 0},      {"Deleted", "DELETED", 80},
                      {"Sorted", "UNSORTED", 87},       {"RptDest", "MAIN WINDOW", 107}, {"SearchMode", "Alpha Search", 0}};
        // Only the status bar's direct QLabel children are counted, in the order they were added,
        // which must be the order of the table.
        const QList<QLabel*> shown = w.StatusBar1->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(shown.size(), 6);
        for (size_t i = 0; i < std::size(panels); ++i) {
            QCOMPARE(shown[static_cast<qsizetype>(i)]->objectName(), QString(panels[i].key));
            // A window that is only constructed, never loaded, already shows these starting texts,
            // such as "Entry # 999999".
            QCOMPARE(QString::fromStdString(w.PanelText(panels[i].key)), QString(panels[i].text));
            if (panels[i].width) QCOMPARE(shown[static_cast<qsizetype>(i)]->width(), panels[i].width);
        }
        w.SetPanel("Entry", "Entry # 12");
        QCOMPARE(w.Panel("Entry")->text(), QString("Entry # 12"));
    }

    // The test's environment names no catalog, so start-up ends with nothing open. Edit and View
    // are disabled both as menus and in the menu bar, along with every item but the separators.
    void withoutACatalogOnlyFileReportsHelpAndSomeUtilitiesWork() {
        auto w = StartMainWindow();
        QVERIFY(w);
        for (QMenu* m : {w->mnuEdit, w->mnuView}) {
            QVERIFY(!m->isEnabled());
            QVERIFY(!m->menuAction()->isEnabled());
            for (QAction* a : m->actions()) QVERIFY2(!a->isEnabled() || a->isSeparator(), qPrintable(a->objectName()));
        }
        for (QMenu* m : {w->mnuFile, w->mnuReports, w->mnuHelp, w->mnuUtilities}) QVERIFY(m->isEnabled());
        // These three need a catalog. Copy Entries, Security Code, Macro and Catalog Maintenance
        // stay usable.
        for (QAction* a : {w->mnuUReIndex, w->mnuUSort, w->mnuUEliminateDeleted}) QVERIFY(!a->isEnabled());
        for (QAction* a : {w->mnuUCopyEntries, w->mnuUSetSecurityCode, w->mnuUSetupMacro, w->mnuFCatalogMaintenance})
            QVERIFY(a->isEnabled());
        for (QPushButton* b : w->findChildren<QPushButton*>()) QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(w->PanelText("CatName"), std::string());
        QCOMPARE(w->PanelText("Sorted"), std::string());
        for (QLineEdit* box : w->txtFieldData) QVERIFY(box && box->isHidden());
        // No entry to number and no mode either.
        const std::string missing = NoCatalogStateMissing(*w);
        QVERIFY2(missing.empty(), missing.c_str());
    }

    // Disabled text on the program's light grey still reads: the menu titles (Edit and View
    // with no catalog open, Utilities in read-only use) and, while a long run disables the
    // window, its field labels, field boxes, status panels and buttons. Each is drawn in its
    // disabled colours at a contrast of at least 3 to 1, and still dimmer than when enabled.
    void disabledTextReadsOnTheProgramsGrey() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}}, {{"One"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        auto w = StartMainWindow();
        QVERIFY(w);
        w->SetPanel("Deleted", "DELETED");
        w->setEnabled(false);  // as the long commands do while their gauge runs
        struct Case {
            const char* what;
            QWidget* widget;
            QPalette::ColorRole text;
            // Each case pairs the palette role the widget draws its text in with the role it draws
            // that text on.
            QPalette::ColorRole background;
        } cases[] = {
            {"menu title", w->menuBar(), QPalette::ButtonText, QPalette::Window},
            {"field label", w->lblFieldName[0], QPalette::WindowText, QPalette::Window},
            {"field box", w->txtFieldData[0], QPalette::Text, QPalette::Base},
            {"status panel", w->Panel("Deleted"), QPalette::WindowText, QPalette::Window},
            {"button", w->cmdSave, QPalette::ButtonText, QPalette::Button},
        };
        for (const Case& c : cases) {
            QVERIFY2(!c.widget->isEnabled() && c.widget->isVisible(), c.what);
            const QPalette& p = c.widget->palette();
            // Only palette colours are compared here; nothing is rendered.
            const double disabled = Contrast(p.color(QPalette::Disabled, c.text), p.color(QPalette::Disabled, c.background));
            const double enabled = Contrast(p.color(QPalette::Active, c.text), p.color(QPalette::Active, c.background));
            QVERIFY2(disabled >= 3.0, qPrintable(QString("%1: %2").arg(c.what).arg(disabled)));
            QVERIFY2(disabled < enabled, c.what);
        }
        // The disabled background is grey 0xC0C0C0, with a luminance of about 0.527. For a
        // contrast of at least 3, the disabled text must have a luminance no higher than 0.577 / 3
        // − 0.05 ≈ 0.142.
        QCOMPARE(w->lblFieldName[0]->palette().color(QPalette::Disabled, QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(w->txtFieldData[0]->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    }

    // The same one grey serves every window and menu: in read-only use the disabled items of
    // a menu, the disabled buttons of Catalog Maintenance and Report Maintenance and the
    // disabled choices of Report Setup, drawn on their own backgrounds, read at 3 to 1 or
    // more and less than in writable use; the read-only boxes of Report Setup read too.
    void disabledTextReadsInMenusAndDialogs() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}}, {{"One"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        auto w = StartMainWindow();
        QVERIFY(w);
        // The Report Setup cases need a MainView over the window, and the Catalog Maintenance case
        // needs a maintenance host.
        MainView view(*w);
        IdleMaintenanceHost host;
        struct Case {
            const char* what;
            bool disabled;  // in read-only use; otherwise it only may not be changed
            std::function<DrawnText()> draw;
        } cases[] = {
            {"menu item", true,
             [&] {
                 w->mnuEdit->popup(w->mapToGlobal(QPoint(0, 0)));
                 // The menu is popped up so that it lays itself out before it is grabbed. The Save
                 // Entry item's rectangle is inset by 2 pixels and hidden again afterwards.
                 DrawnText t{w->mnuEdit->grab().toImage(), w->mnuEdit->actionGeometry(w->mnuESaveEntry).adjusted(2, 2, -2, -2)};
                 w->mnuEdit->hide();
                 return t;
             }},
            {"Catalog Maintenance button", true,
             [&] {
                 // Every draw builds a new dialog, so the second pass sees each dialog as it is
                 // built under read-only use.
                 frmCatMaint manager(host, w.get());
                 return ButtonText(&manager, manager.cmdNew);
             }},
            {"Report Maintenance button", true,
             [&] {
                 frmRptMaintenance maintenance(w.get());
                 return ButtonText(&maintenance, maintenance.cmdNew);
             }},
            {"Report Setup choice", true,
             [&] {
                 frmReportDest setup(view, w.get());
                 setup.Form_Load();
                 setup.show();
                 QStyleOptionButton option;
                 option.initFrom(setup.optMonitor);
                 // The radio button's caption area comes from the style's contents rectangle,
                 // moved into the dialog's coordinates to match the grab.
                 const QRect caption = setup.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, setup.optMonitor);
                 return DrawnText{setup.grab().toImage(), caption.translated(setup.optMonitor->mapTo(&setup, QPoint(0, 0)))};
             }},
            {"Report Setup box", false,
             [&] {
                 frmReportDest setup(view, w.get());
                 setup.Form_Load();
                 setup.show();
                 return DrawnText{setup.grab().toImage(), setup.txtPageLength->geometry()};
             }},
        };
        // The first pass measures every case in writable use. SecurityCode -1 and ApplyReadOnlyUse
        // then switch to read-only use, and the second pass runs the cases in the same order, so
        // writable[i] belongs to cases[i].
        std::vector<double> writable;
        for (const Case& c : cases) {
            const DrawnText t = c.draw();
            writable.push_back(DrawnContrast(t.image, t.area));
        }
        gSharedSettings.SecurityCode = -1;
        ApplyReadOnlyUse(*w);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const DrawnText t = c.draw();
            const double readOnly = DrawnContrast(t.image, t.area);
            QVERIFY2(readOnly >= 3.0, qPrintable(QString("%1: %2").arg(c.what).arg(readOnly)));
            // The Report Setup box is only required to read at 3 to 1. It is not expected to be
            // dimmer, as it is not disabled.
            if (c.disabled)
                QVERIFY2(readOnly < writable[i], qPrintable(QString("%1: %2, %3").arg(c.what).arg(readOnly).arg(writable[i])));
        }
    }

    // Exit with no catalog open must hide the window, show no message, and leave every file in the
    // directory byte for byte as it was.
    void exitWithoutACatalogWritesNothing() {
        auto w = StartMainWindow();
        QVERIFY(w);
        const QString before = DirectoryDigest(env->dir.path());
        w->mnuFExit->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(DirectoryDigest(env->dir.path()), before);
        QVERIFY(env->msgs.shown.empty());
    }

    void exitWithACatalogWritesItsHeaderAndSettings() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20, kKeyField}}, {{"One"}, {"Two"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(gCatalogName, Text("TUNES"));
        // Closing writes the in-memory header back. Reloading the definition therefore finds 1
        // rather than the 2 entries the catalog was made with, and the data file handle is 0 after
        // the close.
        gHeader.EntryCount = 1;  // as if the count had changed while the program ran
        w->close();
        QCOMPARE(gDataFile, 0);
        CatalogHeader h;
        FieldDefs defs;
        LoadCatalogDefinition(env->dir.path(), "TUNES", defs, h);
        QCOMPARE(h.EntryCount, 1);
    }

    // Alt+G and Alt+7 reach the macro handling rather than the box. No macros are set here, so the
    // box keeps only the typed "ab".
    void altLettersGoToTheMacrosAndAreNotTyped() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}, {"Artist", 20}}, {{"One", "A"}, {"Two", "B"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        auto w = StartMainWindow();
        QVERIFY(w);
        QLineEdit* box = w->txtFieldData[0];
        box->setFocus();
        QTest::keyClicks(box, "ab");
        QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_7, Qt::AltModifier);
        QCOMPARE(box->text(), QString("ab"));
    }

    void ctrlF3CopiesTheFieldOfTheEntryBefore() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}, {"Artist", 20}},
                        {{"First", "Anna"}, {"Second", "Bert"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        auto w = StartMainWindow();
        QVERIFY(w);
        w->txtFieldData[1]->setFocus();
        // Focusing the second box records field 1 as the last field.
        QCOMPARE(w->mLastField, 1);
        gCurrentEntry = 1;  // nothing before entry 1
        // Ctrl+F3 copies the last field from the entry before the current one. Entry 1 has none
        // before it, so the box stays empty.
        QTest::keyClick(w->txtFieldData[1], Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(w->txtFieldData[1]->text(), QString());
        // Entry 3 follows the two stored entries, so the field is copied from entry 2 ("Bert"),
        // and the other field is left alone.
        gCurrentEntry = 3;  // a new entry: the field comes from the last one
        QTest::keyClick(w->txtFieldData[1], Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(w->txtFieldData[1]->text(), QString("Bert"));
        QCOMPARE(w->txtFieldData[0]->text(), QString());
    }

    void helpAndAbout() {
        // The scripted help viewer records the path of each help file it is asked to show.
        ScriptedHelpViewer help;
        WriteFileBytes(env->dir / "ZELHELP.HLP", "help");
        auto w = StartMainWindow();
        QVERIFY(w);
        w->mnuHContents->trigger();
        QCOMPARE(help.shown, std::vector<std::string>{env->dir / "ZELHELP.HLP"});

        ModalAnswers answers;
        QString version, processor, memory;
        // The answer is tied to the "frmAbout" class, and the labels are read before OK closes the
        // box.
        answers.Then([&](QWidget* box) {
            auto* about = qobject_cast<frmAbout*>(box);
            QVERIFY(about);
            QCOMPARE(about->windowTitle(), QString("About ZEL"));
            QCOMPARE(about->Label1->text(), QString("ZELNORA for WIN'95"));
            version = about->lblVersion->text();
            processor = about->lblProcessor->text();
            memory = about->lblMemory->text();
            ClickButton(about, "cmdOK");
        }, "frmAbout");
        w->mnuHAbout->trigger();
        QCOMPARE(answers.pending(), 0);
        // The version must read as one word, " v", and a number with one dot. The memory must be
        // digits grouped by commas and ending in K, such as "16,384K".
        QVERIFY2(QRegularExpression("^\\S+ v\\d+\\.\\d+$").match(version).hasMatch(), qPrintable(version));
        QVERIFY(!processor.isEmpty());
        QVERIFY2(QRegularExpression("^\\d{1,3}(,\\d{3})*K$").match(memory).hasMatch(), qPrintable(memory));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
