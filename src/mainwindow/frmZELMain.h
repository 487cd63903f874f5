// The main window: the menus, the button row, the entry screen of field rows and the
// status bar. Its load handler runs the start-up; closing it is the shutdown.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <map>
#include <string>

#include "entry/mainstate.h"  // mSearchIndex, mPlayingSound
#include "entry/screenlayout.h"
#include "mainwindow/startup.h"
#include "storage/globals.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

class frmZELMain : public QMainWindow, private StartupHost {
    Q_OBJECT
public:
    explicit frmZELMain(QWidget* parent = nullptr);
    ~frmZELMain() override;

    // The start-up sequence; false when the program must end without showing the window.
    bool Form_Load();

    // Menus and their items (objectName = the name here).
    QMenu* mnuFile;
    QAction* mnuFCatalogMaintenance;
    QAction* mnuFPrintSetup;
    QAction* mnuVPrintEntry;
    QAction* mnuFEjectPage;
    QAction* mnuFExit;
    QMenu* mnuEdit;
    QAction* mnuESaveEntry;
    QAction* mnuEEraseScreen;
    QAction* mnuEDeleteEntry;
    QAction* mnuEUndeleteEntry;
    QAction* mnuECopyPrev;
    QAction* mnuECopyLast;
    QAction* mnuEMemo;
    QAction* mnuERemoveMemo;
    QAction* mnuEPicSound;
    QMenu* mnuView;
    QAction* mnuVSelNumber;
    QAction* mnuVPrevious;
    QAction* mnuVNext;
    QAction* mnuVListRange;
    QAction* mnuVListAlpha;
    QAction* mnuVSearch;
    QAction* mnuVReplace;
    QAction* mnuVGlobalSearch;
    QAction* mnuVFindDeleted;
    QAction* mnuVSpeed1;
    QAction* mnuVSpeed2;
    QAction* mnuVSpeed3;
    QAction* mnuVShowBMP;
    QAction* mnuVPlayWav;
    QAction* mnuVThumbnail;
    QAction* mnuVTotals;
    QMenu* mnuReports;
    QAction* mnuOSetup;
    QAction* mnuRSelectLayout;
    QMenu* mnuUtilities;
    QAction* mnuUReIndex;
    QAction* mnuUSort;
    QAction* mnuUCopyEntries;
    QAction* mnuUEliminateDeleted;
    QAction* mnuUSetSecurityCode;
    QAction* mnuUSetupMacro;
    QMenu* mnuHelp;
    QAction* mnuHContents;
    QAction* mnuHAbout;

    // The button row.
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdCopyLast;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdAlpha;
    QPushButton* cmdClear;
    QPushButton* cmdSequential;

    // The field rows (objectNames "lblFieldName(i)", "txtFieldData(i)"); elements 1 to 20
    // exist once the start-up has created them.
    std::array<QLabel*, kFieldCount> lblFieldName{};
    std::array<QLineEdit*, kFieldCount> txtFieldData{};

    // Pictures: the thumbnail, the sound indicator, and the hidden grey and sound pictures.
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image3;
    QLabel* Image4;
    QPixmap picKey;
    QPixmap picSum;
    // A timer of the design (500 ms) that stays disabled; it has no behaviour.
    QTimer* Timer1;

    // The status bar and its keyed panels: "Entry", "CatName", "Deleted", "Sorted",
    // "RptDest", "SearchMode".
    QStatusBar* StatusBar1;
    void SetPanel(const char* key, const std::string& text) override;
    std::string PanelText(const char* key) const;
    QLabel* Panel(const char* key) const;

    // Window state shared with the commands.
    int mLastField = 0;                         // the field box that last had the focus
    std::array<int, 3> mSpeedField{-1, -1, -1}; // fields behind mnuVSpeed1..3
    std::array<IconSpot, kFieldCount> mKeyIcon{};
    std::array<IconSpot, kFieldCount> mSumIcon{};

    // The entry screen.
    void FitScreenToCatalog() override;
    void DisplayEntry(const Entry& entry);
    void AssembleEntry(Entry& entry);
    void ResetSpeedMenus() override;
    void CopyFieldFromLast();
    void CreateFieldRows(bool readOnly) override;
    // The no-catalog state: Edit and View menus, ReIndex, Sort, Eliminate Deleted and the
    // eight buttons disabled.
    void DisableCatalogCommands() override;
    // The catalog commands on again after a catalog is opened (read-only use keeps the
    // commands that change the catalog off).
    void EnableCatalogCommands();
    // Enables or disables a menu with its title and its items' shortcuts.
    static void SetMenuEnabled(QMenu* menu, bool enabled);

public slots:
    // Commands of this window.
    void mnuFExit_Click();
    void mnuHContents_Click();
    void mnuHAbout_Click();
    // Commands that other modules connect (each does nothing until then).
    void mnuFCatalogMaintenance_Click();
    void mnuFPrintSetup_Click();
    void mnuVPrintEntry_Click();
    void mnuFEjectPage_Click();
    void mnuESaveEntry_Click();
    void mnuEEraseScreen_Click();
    void mnuEDeleteEntry_Click();
    void mnuEUndeleteEntry_Click();
    void mnuECopyPrev_Click();
    void mnuECopyLast_Click();
    void mnuEMemo_Click();
    void mnuERemoveMemo_Click();
    void mnuEPicSound_Click();
    void mnuVSelNumber_Click();
    void mnuVPrevious_Click();
    void mnuVNext_Click();
    void mnuVListRange_Click();
    void mnuVListAlpha_Click();
    void mnuVSearch_Click();
    void mnuVReplace_Click();
    void mnuVGlobalSearch_Click();
    void mnuVFindDeleted_Click();
    void mnuVSpeed_Click(int index);  // 0 to 2
    void mnuVShowBMP_Click();
    void mnuVPlayWav_Click();
    void mnuVThumbnail_Click();
    void mnuVTotals_Click();
    void mnuOSetup_Click();
    void mnuRSelectLayout_Click();
    void mnuUReIndex_Click();
    void mnuUSort_Click();
    void mnuUCopyEntries_Click();
    void mnuUEliminateDeleted_Click();
    void mnuUSetSecurityCode_Click();
    void mnuUSetupMacro_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdCopyLast_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void cmdAlpha_Click();
    void cmdClear_Click();
    void cmdSequential_Click();
    void Image1_Click();
    void Image2_Click();

public:
    // Painting and keys of the entry screen.
    void Form_Paint(QPainter& painter);
    void Form_Activate();
    // The entry screen enabled again after a long command.
    void EntryScreen_Enabled();
    // Answers true when the key was consumed.
    bool Form_KeyDown(QKeyEvent* event);
    void txtFieldData_GotFocus(int index);
    bool txtFieldData_KeyPress(int index, QKeyEvent* event);
    void Form_Unload();

    // The splash window's wait (7000 ms); tests shorten or answer it.
    int splashMilliseconds = 7000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // StartupHost
    void SetCaption() override;
    void ShowPlaceholderPictures() override;
    void ResetSearchIndex() override;
    void CenterWindow() override;
    void InitMetrics() override;
    void EndProgram() override;
    void ShowSplash() override;
    void EraseScreen() override;
    void ShowPrevious() override;

    void BuildMenus();
    void BuildButtons();
    void BuildPictures();
    void BuildStatusBar();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr);
    QPushButton* AddButton(const char* name, const char* caption, int leftTwips, int widthTwips);
    void FitWindowToRows();
    void PlaceField(int i);
    int FieldIndexOf(QObject* o) const;
    // A shown, enabled field box is the window's focus widget (it has the keyboard, or
    // gets it when the window is active).
    bool FieldHoldsFocus() const;
    // The focus into the field box mLastField (the first shown one when it is hidden).
    void FocusLastField();

    QWidget* area_;
    std::map<std::string, QLabel*> panels_;
    RowPlaces places_{};
    bool unloaded_ = false;
    bool endRequested_ = false;
};
