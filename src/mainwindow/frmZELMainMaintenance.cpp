// The main window's maintenance commands: Catalog Maintenance, with the window as the
// manager's MaintenanceHost; ReIndex and Sort; Copy Entries and Eliminate Deleted, each
// after its dialogs. The commands run on the window's entry screen with the window disabled
// while they run.
#include "maintenance/catalogmanager.h"
#include "maintenance/copyentries.h"
#include "maintenance/frmCatMaint.h"
#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSortSetup.h"
#include "maintenance/frmSrcDest.h"
#include "maintenance/purge.h"
#include "maintenance/sortcatalog.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"

namespace {

// The main window as the catalog manager sees it.
class MainWindowHost final : public MaintenanceHost {
public:
    explicit MainWindowHost(frmZELMain& w) : w_(w), screen_(w) {}
    void SetPanel(const char* key, const std::string& text) override { w_.SetPanel(key, text); }
    void EnableCatalogCommands() override { w_.EnableCatalogCommands(); }
    void FitScreenToCatalog() override { w_.FitScreenToCatalog(); }
    void EraseScreen() override { w_.mnuEEraseScreen_Click(); }
    EntryView& Screen() override { return screen_; }
    void ShowCatalogManager() override {
        frmCatMaint dialog(*this, &w_);
        dialog.exec();
    }

private:
    frmZELMain& w_;
    MainView screen_;
};

void RunCatalogMaintenance(frmZELMain& window) {
    MainWindowHost host(window);
    OpenCatalogMaintenance(host);
}

}  // namespace

void frmZELMain::mnuFCatalogMaintenance_Click() { RunCatalogMaintenance(*this); }

void frmZELMain::mnuUReIndex_Click() {
    MainView view(*this);
    ReIndexCommand(view, [this](bool on) { setEnabled(on); });
}

void frmZELMain::mnuUSort_Click() {
    MainView view(*this);
    SortCommand(view, [this] { return ShowSortSetup(this); }, [this](bool on) { setEnabled(on); });
}

void frmZELMain::mnuUCopyEntries_Click() {
    {
        frmSrcDest choose(this);
        choose.exec();
        if (gDialogCancelled) return;
    }
    if (!CopyCatalogsUsable()) return;
    {
        frmConfigCpy map(this);
        map.exec();
        if (gDialogCancelled) return;
    }
    MainView view(*this);
    CopyEntries(view, [this](bool on) { setEnabled(on); });
}

void frmZELMain::mnuUEliminateDeleted_Click() {
    MainView view(*this);
    EliminateDeleted(view, [this](bool on) { setEnabled(on); });
}
