/*
 * Builds the file chooser's widgets and layout, then wires its handlers. Construction fills the
 * drive list and calls SetPath with the program directory, or the current directory when that is
 * empty. SetPath shows the path, selects the matching drive and refills both lists. A change of
 * drive or directory goes through SetPath; a change of pattern refills only the files. OK writes
 * the chosen file's full path to gChosenFile and clears gDialogCancelled, while Cancel, Escape and
 * the close box set it.
 */
#include "dialogs/frmOpen.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/qt_dirlists.h"
#include "dialogs/qt_formkit.h"
#include "platform/messages.h"
#include "storage/globals.h"
#include "storage/text1252.h"

frmOpen::frmOpen(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOpen");
    setWindowTitle("Open");
    setFont(ProgramFont());
    Label1 = DialogLabel(this, "Label1", "File &Name:");
    // FillFiles reads "*.*" as every file, so the list starts with all files.
    txtSearchSpec = new QLineEdit("*.*", this);
    txtSearchSpec->setObjectName("txtSearchSpec");
    // Pasted line breaks and tabs become blanks, so the pattern stays on one line.
    KeepOnOneLine(txtSearchSpec);
    Label1->setBuddy(txtSearchSpec);
    filList = new QListWidget(this);
    filList->setObjectName("filList");
    Label5 = DialogLabel(this, "Label5", "&Directories:");
    txtPath = new PathLabel(this);
    txtPath->setObjectName("txtPath");
    dirList = new QListWidget(this);
    dirList->setObjectName("dirList");
    Label5->setBuddy(dirList);
    Label2 = DialogLabel(this, "Label2", "List Files of &Type:");
    cbListType = new QComboBox(this);
    cbListType->setObjectName("cbListType");
    Label2->setBuddy(cbListType);
    Label3 = DialogLabel(this, "Label3", "Dri&ves:");
    drvList = new QComboBox(this);
    drvList->setObjectName("drvList");
    Label3->setBuddy(drvList);
    btnOK = DialogButton(this, "btnOK", "&OK");
    btnOK->setDefault(true);
    btnCancel = DialogButton(this, "btnCancel", "&Cancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(txtSearchSpec, 1, 0);
    grid->addWidget(txtPath, 1, 1);
    grid->addWidget(filList, 2, 0);
    grid->addWidget(dirList, 2, 1);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(Label3, 3, 1);
    grid->addWidget(cbListType, 4, 0);
    grid->addWidget(drvList, 4, 1);
    grid->addWidget(btnOK, 0, 2);
    grid->addWidget(btnCancel, 1, 2);
    grid->setColumnMinimumWidth(0, 200);
    grid->setColumnMinimumWidth(1, 200);

    // The drives must be listed before SetPath, which looks up the path's drive in this list.
    FillDriveList(drvList);

    // Focusing the pattern selects its text; leaving the directory list with an item selected
    // opens that directory.
    txtSearchSpec->installEventFilter(this);
    dirList->installEventFilter(this);
    connect(drvList, &QComboBox::activated, this, [this](int) { drvList_Change(); });
    connect(dirList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { dirList_Change(); });
    connect(txtSearchSpec, &QLineEdit::textChanged, this, [this](const QString&) { txtSearchSpec_Change(); });
    connect(filList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { filList_DblClick(); });
    connect(btnOK, &QPushButton::clicked, this, &frmOpen::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOpen::btnCancel_Click);
    // If this directory cannot be read, SetPath changes nothing, so path_ and both lists stay
    // empty.
    SetPath(gProgramDir.empty() ? QDir::currentPath() : QFile::decodeName(gProgramDir.c_str()));
    Form_Load();
}

// Sizes the dialog only after every widget exists, centres it, and shows path_ again in the label.
void frmOpen::Form_Load() {
    adjustSize();
    CenterForm(this);
    txtPath->SetPath(path_);
}

QString frmOpen::DriveOf(const QString& dir) const { return DriveOfPath(drvList, dir); }

bool frmOpen::SetPath(const QString& dir) {
    // Missing or unreadable directories are refused, and the path, drive and lists keep their old
    // state.
    QDir d(dir);
    if (!d.exists() || !d.isReadable()) return false;
    // absolutePath drops "." and "..", so choosing ".." in /home/a gives /home.
    path_ = d.absolutePath();
    txtPath->SetPath(path_);
    // With drives "/" and "/home", the path /home/a selects "/home", the longest root that holds
    // it.
    const int drive = drvList->findText(DriveOf(path_));
    if (drive >= 0) drvList->setCurrentIndex(drive);
    FillDirectories();
    FillFiles();
    return true;
}

void frmOpen::FillDirectories() {
    FillDirectoryList(dirList, path_);
}

void frmOpen::FillFiles() {
    // Patterns are separated by ";" and trimmed: "*.txt; *.*" becomes "*.txt" and "*". Empty text,
    // or text like ";", falls back to "*".
    filList->clear();
    QStringList patterns;
    for (QString p : txtSearchSpec->text().split(';', Qt::SkipEmptyParts)) {
        p = p.trimmed();
        patterns << (p == "*.*" ? QStringLiteral("*") : p);  // "*.*" means every file
    }
    if (patterns.isEmpty()) patterns << "*";
    QDir d(path_);
    d.setNameFilters(patterns);
    // Only files are listed, not directories, sorted by name regardless of letter case.
    for (const QString& name : d.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) filList->addItem(name);
}

void frmOpen::drvList_Change() {
    // A drive that cannot be read leaves the previous one selected, without a message.
    if (!SetPath(drvList->currentText())) drvList->setCurrentIndex(drvList->findText(DriveOf(path_)));
}

void frmOpen::dirList_Change() {
    // Double-clicking or leaving the list acts on the current item, whose name is joined to path_.
    QListWidgetItem* item = dirList->currentItem();
    if (!item) return;
    SetPath(QDir(path_).absoluteFilePath(item->text()));
}

void frmOpen::txtSearchSpec_Change() { FillFiles(); }

bool frmOpen::eventFilter(QObject* watched, QEvent* event) {
    // Both filters then pass the event on, so the widgets still handle focus themselves.
    if (watched == txtSearchSpec && event->type() == QEvent::FocusIn) txtSearchSpec->selectAll();
    if (watched == dirList && event->type() == QEvent::FocusOut) {
        QListWidgetItem* item = dirList->currentItem();
        if (item && item->isSelected()) dirList_Change();
    }
    return QDialog::eventFilter(watched, event);
}

void frmOpen::filList_DblClick() { btnOK_Click(); }

void frmOpen::btnOK_Click() {
    QListWidgetItem* item = filList->currentItem();
    // The current item counts only while it is also selected; otherwise the user gets a beep and a
    // message.
    if (!item || !item->isSelected()) {
        Beep();
        MsgBox("No file selected.");
        return;
    }
    // The path is stored in the file system's local 8-bit encoding.
    gChosenFile = QFile::encodeName(QDir(path_).absoluteFilePath(item->text())).toStdString();
    gDialogCancelled = false;
    done(Accepted);
}

void frmOpen::btnCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close box go through Cancel, so gDialogCancelled is set on every way out.
void frmOpen::reject() { btnCancel_Click(); }
