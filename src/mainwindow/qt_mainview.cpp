/*
 * Implements EntryView on the main window's widgets, so entry routines can read and write field
 * boxes, status panels, the Picture and Sound items, the thumbnail and the sound indicator without
 * touching Qt. A MainView only borrows the window. The one thing it owns is the "Saving..." box,
 * which ShowSavingBox creates and which CloseSavingBox or the destructor removes. ApplyReadOnlyUse
 * disables controls looked up by object name.
 */
#include "mainwindow/qt_mainview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include "entry/attachments.h"
#include "entry/security.h"
#include "mainwindow/frmBldIndex.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_picture.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/qt_text.h"

MainView::MainView(frmZELMain& window) : w_(window) {}
MainView::~MainView() = default;

Text MainView::FieldText(int field) const {
    QLineEdit* box = w_.txtFieldData[static_cast<size_t>(field)];
    // A slot without a box reads as empty text, and writes to such a slot are dropped.
    return box ? FromQt(box->text()) : Text();
}

void MainView::SetFieldText(int field, const Text& text) {
    QLineEdit* box = w_.txtFieldData[static_cast<size_t>(field)];
    if (!box) return;
    box->setText(ToQt(text));
    // A text longer than its box shows its start, not its end where setText leaves the cursor.
    box->setCursorPosition(0);
}

void MainView::SetPanel(const std::string& key, const std::string& text) { w_.SetPanel(key.c_str(), text); }

std::string MainView::Panel(const std::string& key) const { return w_.PanelText(key.c_str()); }

void MainView::SetPictureMenu(bool enabled) { w_.mnuVShowBMP->setEnabled(enabled); }

void MainView::SetSoundMenu(bool enabled) { w_.mnuVPlayWav->setEnabled(enabled); }

void MainView::ShowSoundIndicator(bool hasSound) {
    // Image4's pixmap means the entry has a sound. Otherwise Image3's pixmap is used, the same one
    // that clears the thumbnail.
    w_.Image2->setPixmap(hasSound ? w_.Image4->pixmap() : w_.Image3->pixmap());
}

void MainView::ShowThumbnail(const Text& pictureName) {
    // An empty name clears the thumbnail even while it is hidden.
    if (pictureName.empty()) {
        w_.Image1->setPixmap(w_.Image3->pixmap());
        return;
    }
    // No file is read while the thumbnail is hidden.
    if (w_.Image1->isHidden()) return;  // the thumbnail is switched off
    HourglassOn();
    const QImage image = ReadPictureFile(pictureName);
    HourglassOff();
    if (image.isNull()) {
        MsgBox(PictureLoadError(pictureName));
        w_.Image1->setPixmap(w_.Image3->pixmap());
        return;
    }
    // The picture is scaled to the label's size keeping its aspect ratio. For example, 800x600 in
    // a 200x200 label becomes 200x150.
    w_.Image1->setPixmap(QPixmap::fromImage(image).scaled(w_.Image1->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

void MainView::FocusFirstField() {
    // Focuses the first visible box in array order, and does nothing when none is visible.
    for (QLineEdit* box : w_.txtFieldData) {
        if (box && box->isVisible()) {
            box->setFocus();
            return;
        }
    }
}

void MainView::ShowSavingBox(int32_t entry) {
    // Calling this again without CloseSavingBox replaces the earlier box and destroys it.
    saving_ = std::make_unique<frmBldIndex>(&w_);
    saving_->setWindowTitle("Saving...");
    saving_->lblFieldName->setText("");
    saving_->lblRecNum->setText(QString::number(entry));
    saving_->show();
    // Paints the box at once rather than waiting for the event loop.
    saving_->repaint();
}

void MainView::CloseSavingBox() { saving_.reset(); }

void MainView::RepaintStatusBar() { w_.StatusBar1->repaint(); }

void MainView::SetWindowEnabled(bool enabled) {
    // The menus and the entry screen only: dialogs and message boxes that belong to the
    // window must stay usable while it is disabled.
    w_.menuBar()->setEnabled(enabled);
    w_.centralWidget()->setEnabled(enabled);
}

void MainView::DisableCatalogCommands() { w_.DisableCatalogCommands(); }

void MainView::FitScreenToCatalog() { w_.FitScreenToCatalog(); }

void ApplyReadOnlyUse(frmZELMain& window) {
    for (const std::string& name : ReadOnlyDisabledControls()) {
        const QString n = QString::fromStdString(name);
        // Each name is tried as a menu, then an action, then a button, and the first match is
        // disabled. A name that matches none is ignored.
        if (auto* menu = window.findChild<QMenu*>(n))
            frmZELMain::SetMenuEnabled(menu, false);
        else if (auto* action = window.findChild<QAction*>(n))
            action->setEnabled(false);
        else if (auto* button = window.findChild<QPushButton*>(n))
            button->setEnabled(false);
    }
}
