// The main window's Copy Entries and Eliminate Deleted: the dialogs, then the command on
// the window's entry screen with the window disabled while it runs.
#include "maintenance/copyentries.h"
#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSrcDest.h"
#include "maintenance/purge.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"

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
