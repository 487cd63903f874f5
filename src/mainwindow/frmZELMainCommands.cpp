// The main window's entry commands: Save, Erase Screen, Delete, Undelete, Copy Last, Copy
// Any Previous, Select Number, Next and Previous, the attachments, Set Security Code and
// Setup Macro. Each runs its routine on the window's entry screen.
#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "entry/attachments.h"
#include "entry/entrycommands.h"
#include "entry/navigation.h"
#include "entry/security.h"
#include "mainwindow/frmEditMacro.h"
#include "mainwindow/frmMemo.h"
#include "mainwindow/frmPicSound.h"
#include "mainwindow/frmPicture.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "mainwindow/qt_picture.h"
#include "platform/qt_text.h"
#include "storage/attachnames.h"

namespace {

// Answers the text of the box in the slot at kMaxFieldNo, or an empty Text when that slot holds no
// box. Show Picture and the thumbnail both take the picture name from it.
Text Field20Text(const frmZELMain& w) {
    QLineEdit* box = w.txtFieldData[kMaxFieldNo];
    return box ? FromQt(box->text()) : Text();
}

}  // namespace

void frmZELMain::mnuESaveEntry_Click() {
    // Each command makes its own MainView. The view only borrows the window for this one call, and
    // everything it shows lives in the widgets.
    MainView view(*this);
    SaveEntry(view);
}

void frmZELMain::mnuEEraseScreen_Click() {
    MainView view(*this);
    ::EraseScreen(view);
}

void frmZELMain::mnuEDeleteEntry_Click() {
    MainView view(*this);
    DeleteEntry(view);
}

void frmZELMain::mnuEUndeleteEntry_Click() {
    MainView view(*this);
    UndeleteEntry(view);
}

void frmZELMain::mnuECopyPrev_Click() {
    MainView view(*this);
    CopyAnyPrevious(view);
}

void frmZELMain::mnuECopyLast_Click() {
    MainView view(*this);
    CopyLast(view);
}

void frmZELMain::mnuEMemo_Click() {
    MainView view(*this);
    ShowMemoEditor(view, this);
}

void frmZELMain::mnuERemoveMemo_Click() {
    MainView view(*this);
    RemoveMemo(view);
}

void frmZELMain::mnuEPicSound_Click() {
    MainView view(*this);
    ShowPicSoundChooser(view, this);
}

void frmZELMain::mnuVSelNumber_Click() {
    MainView view(*this);
    SelectNumber(view);
}

void frmZELMain::mnuVPrevious_Click() {
    MainView view(*this);
    PreviousEntry(view);
}

void frmZELMain::mnuVNext_Click() {
    MainView view(*this);
    NextEntry(view);
}

// Show Picture hands the raw box text to the picture window directly and does not go through a
// MainView.
void frmZELMain::mnuVShowBMP_Click() { ShowPictureWindow(Field20Text(*this), this); }

void frmZELMain::mnuVPlayWav_Click() {
    MainView view(*this);
    PlayWavCommand(view);
}

void frmZELMain::mnuVThumbnail_Click() {
    // The item is checkable: choosing it has already toggled its check mark.
    if (!mnuVThumbnail->isChecked()) {
        // Unchecking hides the thumbnail and resets it to Image3's pixmap, so checking it again
        // starts from the placeholder.
        Image1->hide();
        Image1->setPixmap(Image3->pixmap());
        return;
    }
    // Image1 has to be shown before ShowThumbnail runs, because ShowThumbnail returns without
    // reading the file while Image1 is hidden.
    Image1->show();
    Text name;
    // When GetBMPName answers nonzero, the thumbnail stays shown with whatever pixmap it already
    // had.
    if (GetBMPName(Field20Text(*this), name) != 0) return;
    MainView view(*this);
    view.ShowThumbnail(name);
}

void frmZELMain::mnuUSetSecurityCode_Click() { SetSecurityCode(); }

void frmZELMain::mnuUSetupMacro_Click() { ShowMacroEditor(this); }

void frmZELMain::Image1_Click() {
    // A click on the thumbnail runs Show Picture only while that menu item is enabled, and
    // MainView::SetPictureMenu sets that state.
    if (mnuVShowBMP->isEnabled()) mnuVShowBMP_Click();
}

void frmZELMain::Image2_Click() {
    // A click on the sound indicator works the same way, gated by the Play item, which
    // MainView::SetSoundMenu enables.
    if (mnuVPlayWav->isEnabled()) mnuVPlayWav_Click();
}
