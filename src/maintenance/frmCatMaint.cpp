/*
 * Shows and drives a catalog manager. The dialog owns a CatalogManager, built with the host and
 * with the dialog itself as the ManagerForms the manager calls back for layout editing, choosing a
 * dBase file and repainting. Form_Load reads the manager's state and directory. After that, every
 * drive, directory or button event calls the manager first, then Refresh copies the manager's
 * lines, selection, current-catalog label and button states back into the widgets. The only way
 * out is OK, because Escape and the close button are ignored.
 */
#include "maintenance/frmCatMaint.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "dialogs/frmOpen.h"
#include "dialogs/qt_dirlists.h"
#include "dialogs/qt_formkit.h"
#include "maintenance/frmCatSetup.h"
#include "platform/qt_text.h"

frmCatMaint::frmCatMaint(MaintenanceHost& host, QWidget* parent) : QDialog(parent), manager_(host, *this) {
    setObjectName("frmCatMaint");
    setWindowTitle("Catalog Maintenance");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(ProgramFont());

    drvList = new QComboBox(this);
    drvList->setObjectName("drvList");
    dirList = new QListWidget(this);
    dirList->setObjectName("dirList");
    lblDir = new PathLabel(this);
    lblDir->setObjectName("lblDir");
    lblDB = DialogLabel(this, "lblDB", "Catalogs");
    Label1 = DialogLabel(this, "Label1", "# Entries");
    lstDB = new QListWidget(this);
    lstDB->setObjectName("lstDB");
    Label2 = DialogLabel(this, "Label2", "Current Catalog:");
    lblCurCatalog = DialogLabel(this, "lblCurCatalog", "");
    cmdNew = DialogButton(this, "cmdNew", "&New");
    cmdSelect = DialogButton(this, "cmdSelect", "&Select");
    cmdRename = DialogButton(this, "cmdRename", "&Rename");
    cmdDelete = DialogButton(this, "cmdDelete", "&Delete");
    cmdBackup = DialogButton(this, "cmdBackup", "Bac&kup");
    cmdReserveSpace = DialogButton(this, "cmdReserveSpace", "Reserve S&pace");
    cmdChangeFormat = DialogButton(this, "cmdChangeFormat", "Change &Format");
    cmdImportDBase = DialogButton(this, "cmdImportDBase", "Import D&Base");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);

    // Four grid columns: the catalog list and its labels take columns 0 and 1, and the directory
    // label, directory list and drive box take column 2. The buttons run down column 3 across all
    // six rows, and the stretch pushes OK to the bottom.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    // The headings stand over the list's columns: "# Entries" over the counts (Form_Load
    // sets the width of "Catalogs" once the tab stop is known).
    auto* headings = new QHBoxLayout;
    headings->setSpacing(0);
    headings->addWidget(lblDB);
    headings->addWidget(Label1, 1);
    grid->addLayout(headings, 0, 0, 1, 2);
    grid->addWidget(lstDB, 1, 0, 4, 2);
    grid->addWidget(Label2, 5, 0);
    grid->addWidget(lblCurCatalog, 5, 1);
    grid->addWidget(lblDir, 0, 2);
    grid->addWidget(dirList, 1, 2, 3, 1);
    grid->addWidget(drvList, 4, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, cmdSelect, cmdRename, cmdDelete, cmdBackup, cmdReserveSpace, cmdChangeFormat,
                           cmdImportDBase})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    grid->addLayout(buttons, 0, 3, 6, 1);
    grid->setColumnMinimumWidth(0, TwipsToPixelsX(1500));
    grid->setColumnMinimumWidth(2, TwipsToPixelsX(2800));
    lstDB->setMinimumHeight(TwipsToPixelsY(3000));
    // A fixed dialog: as large as its controls need, and no larger.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    FillDriveList(drvList);
    connect(drvList, &QComboBox::activated, this, [this](int) { drvList_Change(); });
    connect(dirList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { dirList_Change(); });
    // Refresh rebuilds lstDB, and that moves its current row (clear() gives -1, for example);
    // refreshing_ keeps those moves from reaching the manager as selections.
    connect(lstDB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_) manager_.SelectLine(row);
    });
    connect(lstDB, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Run(&CatalogManager::Select); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { Run(&CatalogManager::New); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { Run(&CatalogManager::Select); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { Run(&CatalogManager::Rename); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Run(&CatalogManager::Delete); });
    connect(cmdBackup, &QPushButton::clicked, this, [this] { Run(&CatalogManager::Backup); });
    connect(cmdReserveSpace, &QPushButton::clicked, this, [this] { Run(&CatalogManager::ReserveSpace); });
    connect(cmdChangeFormat, &QPushButton::clicked, this, [this] { Run(&CatalogManager::ChangeFormat); });
    connect(cmdImportDBase, &QPushButton::clicked, this, [this] { Run(&CatalogManager::ImportDBase); });
    connect(cmdOK, &QPushButton::clicked, this, &frmCatMaint::cmdOK_Click);
    Form_Load();
}

frmCatMaint::~frmCatMaint() = default;

void frmCatMaint::Form_Load() {
    // While mLoading is set, SetDirectory does not hand the directory back to the manager it was
    // just read from, and the drive and directory handlers return at once.
    mLoading = true;
    manager_.Load();
    SetDirectory(QString::fromStdString(manager_.Dir()));
    mLoading = false;
    // One tab stop, ten of the widest characters from the left (dialog units).
    const int stop = gDialogBaseUnit > 0
                         ? static_cast<int>(std::lround(static_cast<double>(gMaxCharPixels) * 40.0 / gDialogBaseUnit))
                         : 40;
    SetListTabStops(lstDB, {stop});
    lblDB->setFixedWidth(ListTabStopX(lstDB, stop));
    Refresh();
    // The fixed dialog is sized to its filled controls before it is centred.
    adjustSize();
    CenterForm(this);
}

// Returns false and changes nothing when the folder is missing or unreadable. Otherwise it shows
// the absolute path, refills the directory list for it and moves the drive box to that path's
// drive if the drive is listed (findText gives -1 when it is not). Outside loading, it then tells
// the manager.
bool frmCatMaint::SetDirectory(const QString& dir) {
    QDir d(dir);
    if (!d.exists() || !d.isReadable()) return false;
    const QString path = d.absolutePath();
    lblDir->SetPath(path);
    FillDirectoryList(dirList, path);
    const int drive = drvList->findText(DriveOfPath(drvList, path));
    if (drive >= 0) drvList->setCurrentIndex(drive);
    if (!mLoading) manager_.ChangeDirectory(path.toStdString());
    return true;
}

void frmCatMaint::drvList_Change() {
    if (mLoading) return;
    // If the chosen drive cannot be opened, the drive box goes back to the drive of the directory
    // still shown.
    if (!SetDirectory(drvList->currentText()))
        drvList->setCurrentIndex(drvList->findText(DriveOfPath(drvList, lblDir->Path())));
    Refresh();
}

void frmCatMaint::dirList_Change() {
    if (mLoading) return;
    QListWidgetItem* item = dirList->currentItem();
    if (!item) return;
    // The double-clicked entry's text is resolved against the shown path; if that folder cannot be
    // opened, SetDirectory changes nothing and Refresh only redraws.
    SetDirectory(QDir(lblDir->Path()).absoluteFilePath(item->text()));
    Refresh();
}

void frmCatMaint::Refresh() {
    refreshing_ = true;
    lstDB->clear();
    for (const CatalogLine& line : manager_.Lines()) lstDB->addItem(ToQt(line.text));
    lstDB->setCurrentRow(manager_.Selected());
    lblCurCatalog->setText(ToQt(manager_.CurrentLabel()));
    const ManagerButtons& b = manager_.Buttons();
    cmdNew->setEnabled(b.New);
    cmdSelect->setEnabled(b.Select);
    cmdRename->setEnabled(b.Rename);
    cmdDelete->setEnabled(b.Delete);
    cmdBackup->setEnabled(b.Backup);
    cmdReserveSpace->setEnabled(b.ReserveSpace);
    cmdChangeFormat->setEnabled(b.ChangeFormat);
    cmdImportDBase->setEnabled(b.ImportDBase);
    refreshing_ = false;
}

// Every command button and the list's double-click come through here. The command runs on the
// manager, which can call back into EditLayout, ChooseDbaseFile or Repaint. Afterwards the
// directory list and all of the manager's state are redrawn.
void frmCatMaint::Run(void (CatalogManager::*command)()) {
    (manager_.*command)();
    // A command may have made a folder (the backup's).
    FillDirectoryList(dirList, lblDir->Path());
    Refresh();
}

void frmCatMaint::cmdOK_Click() { accept(); }

bool frmCatMaint::EditLayout(const std::string& caption) {
    frmCatSetup setup(this);
    setup.setWindowTitle(ToQt(caption));
    setup.exec();
    // frmCatSetup clears gDialogCancelled on OK and sets it on Cancel, Escape or close, so the
    // flag alone gives the result.
    return !gDialogCancelled;
}

bool frmCatMaint::ChooseDbaseFile() {
    frmOpen open(this);
    open.cbListType->addItem("DBase III File (*.dbf)");
    open.cbListType->setCurrentIndex(0);
    open.cbListType->setEnabled(false);
    open.txtSearchSpec->setText("*.dbf");
    open.txtSearchSpec->setEnabled(false);
    // The flag is preset to cancelled, so the result reads as cancelled unless the open dialog
    // clears it.
    gDialogCancelled = true;
    open.exec();
    return !gDialogCancelled;
}

void frmCatMaint::Repaint() { repaint(); }

// No close box: Escape and the window's close button leave the dialog open.
void frmCatMaint::reject() {}

// Ignoring the event keeps the window open however the close was asked for.
void frmCatMaint::closeEvent(QCloseEvent* event) { event->ignore(); }
