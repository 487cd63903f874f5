// The picture and sound chooser "Edit Picture/Sound": edits the sound (wave) and picture
// (bitmap) file names of the entry on the screen, which live in its last field.
#pragma once

#include <QDialog>

#include "entry/entryview.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmPicSound : public QDialog {
    Q_OBJECT
public:
    explicit frmPicSound(const EntryView& view, QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* txtWavFile;
    QLabel* Label2;
    QLineEdit* txtBmpFile;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    Text WavName() const;
    Text BmpName() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void btnOK_Click();
    void btnCancel_Click();
};

// Edit > Picture/Sound: shows the chooser modally; on Save the names are stored with the
// entry, which is then read back and shown.
void ShowPicSoundChooser(EntryView& view, QWidget* parent);
