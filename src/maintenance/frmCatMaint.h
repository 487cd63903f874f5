// The catalog manager's dialog: the drive and directory of the catalogs shown, their list,
// the current catalog and the command buttons. It has no close box: OK is the way out.
#pragma once

#include <QDialog>
#include <memory>

#include "maintenance/catalogmanager.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class PathLabel;

class frmCatMaint final : public QDialog, public ManagerForms {
    Q_OBJECT
public:
    frmCatMaint(MaintenanceHost& host, QWidget* parent = nullptr);
    ~frmCatMaint() override;

    QComboBox* drvList;
    QListWidget* dirList;
    PathLabel* lblDir;
    QLabel* lblDB;
    QLabel* Label1;
    QListWidget* lstDB;
    QLabel* Label2;
    QLabel* lblCurCatalog;
    QPushButton* cmdNew;
    QPushButton* cmdSelect;
    QPushButton* cmdRename;
    QPushButton* cmdDelete;
    QPushButton* cmdBackup;
    QPushButton* cmdReserveSpace;
    QPushButton* cmdChangeFormat;
    QPushButton* cmdImportDBase;
    QPushButton* cmdOK;

    CatalogManager& Manager() { return manager_; }

    void Form_Load();
    void drvList_Change();
    void dirList_Change();
    void cmdOK_Click();

    // ManagerForms
    bool EditLayout(const std::string& caption) override;
    bool ChooseDbaseFile() override;
    void Repaint() override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the manager's state: lines, selection, current catalog, button states.
    void Refresh();
    void Run(void (CatalogManager::*command)());
    bool SetDirectory(const QString& dir);

    CatalogManager manager_;
    bool mLoading = false;
    bool refreshing_ = false;
};
