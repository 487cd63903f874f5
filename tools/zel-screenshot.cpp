// zel-screenshot OUTDIR PROGRAMDIR: renders the main window on the catalog named in
// PROGRAMDIR's ZEL.INI (showing its first entry), each window of the dialog kit, a message
// box with a long folder path, and, in read-only use, a menu with disabled items and the
// dialogs whose controls read-only use disables, to PNG files in OUTDIR, for review.
// tools/screenshot runs it under Xvfb on the sample.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "dialogs/frmOpen.h"
#include "dialogs/frmPrompts.h"
#include "maintenance/frmCatMaint.h"
#include "maintenance/frmCatSetup.h"
#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSortSetup.h"
#include "maintenance/frmSrcDest.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmBldIndex.h"
#include "mainwindow/frmEditMacro.h"
#include "mainwindow/frmMemo.h"
#include "mainwindow/frmStart.h"
#include "mainwindow/frmWrongCatalog.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "platform/qt_messages.h"
#include "platform/qt_progress.h"
#include "reports/columnwidths.h"
#include "reports/frmRTitle.h"
#include "reports/frmReportDest.h"
#include "reports/frmRptMaintenance.h"
#include "reports/frmRptSetup.h"
#include "search/frmCriteria.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmQView.h"
#include "search/frmSearch.h"
#include "search/frmSearchReplace.h"
#include "search/quickview.h"
#include "storage/catalog.h"
#include "storage/reportfile.h"

namespace {

// Output folder, set once in main before the first Save.
QString gOut;
// Count of images that could not be written; any nonzero count makes the exit status 1.
int gFailures = 0;

// Shows and raises w and lets Qt handle pending events, so the window is laid out and painted
// before the grab. The image goes to OUTDIR/name.png and its path is printed; a failed save is
// told on stderr, counted, and the run goes on.
void Save(QWidget* w, const char* name) {
    w->show();
    w->raise();
    QApplication::processEvents();
    const QString path = gOut + "/" + name + ".png";
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "zel-screenshot: cannot write %s\n", qPrintable(path));
        ++gFailures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Saves w with the focus on one of its controls (a button wears the default frame then).
void SaveFocused(QWidget* w, QWidget* focus, const char* name) {
    w->show();
    // The window is activated and pending events handled before the focus is set, so the focus
    // lands in an active window.
    w->activateWindow();
    QApplication::processEvents();
    focus->setFocus(Qt::TabFocusReason);
    Save(w, name);
}

// Saves the next modal window as name once it shows, then closes it.
void SaveNextModal(const char* name) {
    // The zero-delay timer fires inside the event loop that the modal dialog runs, so it must be
    // armed before the call that opens the dialog. If no QDialog is the active modal widget at
    // that moment, nothing is saved or closed.
    QTimer::singleShot(0, [name] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Save(dialog, name);
            // Ends the dialog's loop, so the call that opened it returns.
            dialog->done(0);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zel-screenshot OUTDIR PROGRAMDIR\n");
        return 2;
    }
    // Set before QApplication and Form_Load, so start-up reads PROGRAMDIR and its ZEL.INI.
    setenv("ZEL_HOME", argv[2], 1);
    QApplication app(argc, argv);
    gOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOut);

    {
        // Each window lives in its own block, so it is destroyed before the next one is made.
        frmStart splash;
        Save(&splash, "frmStart");
    }

    frmZELMain main;
    main.splashMilliseconds = 0;  // the splash closes at once
    // When start-up fails, the tool ends with status 1; only the splash image has been written by
    // then.
    if (!main.Form_Load()) return 1;
    main.show();
    // With no entries, the main window is saved just as Form_Load left it.
    if (gHeader.EntryCount > 0) {
        // Entry 1 is read into gEntry and made current before it is displayed.
        ReadEntry(gEntry, gHeader, 1, gDataFile);
        gCurrentEntry = 1;
        main.DisplayEntry(gEntry);
        main.SetPanel("Entry", "Entry # 1");
        main.SetPanel("SearchMode", NavModeText(kNavEdit));
    }
    Save(&main, "frmZELMain");

    {
        frmAbout about(&main);
        Save(&about, "frmAbout");
    }
    {
        frmWrongCatalog wrong(&main);
        Save(&wrong, "frmWrongCatalog");
    }
    {
        QtProgress progress;
        progress.Open(100, "Sorting entries...", true);
        progress.SetValue(40);
        Save(progress.Window(), "frmGauge");
        progress.Close();
    }
    {
        frmBldIndex saving(&main);
        saving.setWindowTitle("Saving...");
        saving.lblRecNum->setText("33");
        Save(&saving, "frmBldIndex");
    }
    {
        frmEnterName name(&main);
        name.setWindowTitle("New Report");
        name.lblUserAction->setText("Enter a name for the new report (up to 8 letters and digits)");
        name.txtName->setText("SONGS2");
        Save(&name, "frmEnterName");
    }
    {
        frmEnterNumber number(&main);
        number.setWindowTitle("Security Check");
        number.lblUserAction->setText("Please Enter Password");
        number.SetPasswordChar();
        number.txtNumber->setMaxLength(3);
        number.txtNumber->setText("123");
        Save(&number, "frmEnterNumber");
    }
    {
        frmOpen open(&main);
        open.cbListType->addItem("dBase III (*.DBF)");
        Save(&open, "frmOpen");
    }
    {
        MainView view(main);
        frmReportDest setup(view, &main);
        setup.Form_Load();
        Save(&setup, "frmReportDest");
    }
    {
        frmRTitle title(&main);
        title.txtRptTitle->setText("Songs by artist");
        Save(&title, "frmRTitle");
    }
    {
        // One criterion on field 0 is placed in the globals before the search dialogs are built.
        gSearchCriteriaCount = 1;
        gSearchCriteria[0] = {0, "Love"};
        gSearchMode = kSearchAlpha;
        frmSearch search(&main);
        Save(&search, "frmSearch");
        gCriteriaMode = kCriteriaStart;
        frmCriteria criteria(&main);
        Save(&criteria, "frmCriteria");
    }
    {
        gRangeStart = 1;
        gRangeEnd = 25;
        frmListRange range(&main);
        Save(&range, "frmListRange");
        frmListAlpha alpha(&main);
        Save(&alpha, "frmListAlpha");
        gSearchText = "love";
        frmGlobalSearch global(&main);
        Save(&global, "frmGlobalSearch");
    }
    {
        frmSortSetup sortSetup(&main);
        // At most three fields are added, fewer when the combo box holds fewer names.
        for (int i = 0; i < 3 && i < sortSetup.cboFieldName->count(); ++i) {
            sortSetup.cboFieldName->setCurrentIndex(i);
            sortSetup.cmdAdd_Click();
        }
        Save(&sortSetup, "frmSortSetup");
        // The level count is set back to 0, so the levels added here do not stay in the globals.
        gSortLevelCount = 0;
    }
    {
        gSearchText = "Love";
        frmSearchReplace replace(&main);
        replace.txtReplaceString->setText("Hate");
        Save(&replace, "frmSearchReplace");
        // The same dialog is saved twice: once as built and once with Cancel focused.
        SaveFocused(&replace, replace.cmdCancel, "frmSearchReplace-Cancel");
    }
    {
        MainView view(main);
        frmMemo memo(view, &main);
        memo.txtMemo->setPlainText("Recorded live.\nSecond take on side B.");
        Save(&memo, "frmMemo");
        SaveFocused(&memo, memo.cmdOK, "frmMemo-OK");
    }
    {
        frmEditMacro macro(&main);
        macro.txtMacroText->setText("Hi{TAB}there");
        Save(&macro, "frmEditMacro");
        SaveFocused(&macro, macro.cmdSave, "frmEditMacro-Save");
    }
    {
        QuickViewRows rows;
        rows.Load();
        // Only the first 40 entries at most become rows.
        for (int32_t n = 1; n <= gHeader.EntryCount && n <= 40; ++n) {
            Entry e;
            ReadEntry(e, gHeader, n, gDataFile);
            rows.AddQuickViewRow(n, e, n);
        }
        frmQView grid(rows, &main);
        Save(&grid, "frmQView");
    }
    {
        frmRptMaintenance maintenance(&main);
        Save(&maintenance, "frmRptMaintenance");
    }
    {
        // The designer on the current report, the second field chosen.
        if (!ReadReportFormat(gReportName, gWorkLayout, gWorkLayoutHeader)) InitLayout();
        // Whether the layout was read or freshly made, the column widths are clamped before the
        // designer opens on it.
        ClampColumnWidths(gWorkLayout);
        frmRptSetup setup("   (" + gReportName + ")", &main);
        setup.cboFieldName->setCurrentIndex(1);
        Save(&setup, "frmRptSetup");
    }
    {
        IdleMaintenanceHost host;
        frmCatMaint manager(host, &main);
        Save(&manager, "frmCatMaint");
    }
    {
        // The layout editor on the open catalog's layout, as Change Format shows it.
        gWorkFieldDefs = gFieldDefs;
        gWorkHeader = gHeader;
        frmCatSetup setup(&main);
        setup.setWindowTitle(QString("Catalog Setup  (%1)").arg(QString::fromStdString(gCatalogName)));
        Save(&setup, "frmCatSetup");
        // The widest sample: a length of 64 in the current row.
        setup.txtFieldLength[0]->setText("64");
        Save(&setup, "frmCatSetup-64");
    }
    {
        // A field longer than 64, as a dBase III import leaves it, in the current row.
        gWorkFieldDefs = gFieldDefs;
        gWorkHeader = gHeader;
        // Only the work header gets length 200; gHeader keeps the catalog's real lengths.
        gWorkHeader.FieldLength[0] = 200;
        frmCatSetup setup(&main);
        Save(&setup, "frmCatSetup-200");
    }
    {
        frmSrcDest choose(&main);
        Save(&choose, "frmSrcDest");
    }
    // Runs only with a catalog open; source and destination are both that catalog.
    if (!gCatalogName.empty()) {
        gCopySource = gCopyDest = gCatalogName;
        frmConfigCpy map(&main);
        map.optCopyFrom[1]->click();
        map.cboFieldName->setCurrentIndex(0);
        emit map.cboFieldName->activated(0);  // a shorter field mapped into row 1 shows red
        Save(&map, "frmConfigCpy");
    }
    {
        // The message after a backup into a folder with a long path.
        QtMessages messages;
        const std::string folder =
            "/home/musicsociety/Catalogues_of_the_shared_collection_kept_on_the_club_server_and_mirrored_"
            "every_week_to_the_archive_disks_2025/BACKUP/SONGS-20250314-093015";
        // Armed before Show, because Show runs the modal box and returns only after the timer has
        // saved and closed it.
        SaveNextModal("msgBackup");
        messages.Show("Catalog SONGS was backed up to " + folder + ".", kAppTitle, MsgButtons::OK, MsgIcon::Information);
    }
    {
        // Read-only use: the disabled menu items, buttons and options.
        gSharedSettings.SecurityCode = -1;
        ApplyReadOnlyUse(main);
        // The Edit menu pops up just under the menu bar so it can be grabbed, and is hidden again
        // after the save.
        main.mnuEdit->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
        Save(main.mnuEdit, "mnuEdit-readonly");
        main.mnuEdit->hide();
        MainView view(main);
        frmReportDest setup(view, &main);
        setup.Form_Load();
        Save(&setup, "frmReportDest-readonly");
        IdleMaintenanceHost host;
        frmCatMaint manager(host, &main);
        Save(&manager, "frmCatMaint-readonly");
        frmRptMaintenance maintenance(&main);
        Save(&maintenance, "frmRptMaintenance-readonly");
    }
    main.close();
    // Exit status 0 only when every image was written.
    return gFailures == 0 ? 0 : 1;
}
