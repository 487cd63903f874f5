/*
 * Asks for a source and a destination catalog in two combos that both list the catalog names of
 * gCatalogDir. The constructor lays out the grid and calls Form_Load, which fills, sizes and
 * centres the dialog. OK stores the two chosen texts in gCopySource and gCopyDest and clears
 * gDialogCancelled. Cancel and Escape set the flag instead, and both paths close the dialog.
 */
#include "maintenance/frmSrcDest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "maintenance/copyentries.h"
#include "platform/qt_text.h"

frmSrcDest::frmSrcDest(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSrcDest");
    setWindowTitle("Enter Source/Destination");
    setFont(ProgramFont());
    Label1 = new QLabel("Copy From", this);
    Label1->setObjectName("Label1");
    cboCopyFrom = new QComboBox(this);
    cboCopyFrom->setObjectName("cboCopyFrom");
    Label2 = new QLabel("Copy To", this);
    Label2->setObjectName("Label2");
    cboCopyTo = new QComboBox(this);
    cboCopyTo->setObjectName("cboCopyTo");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cboCopyFrom, 1, 0);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(cboCopyTo, 3, 0);
    grid->addWidget(cmdOK, 1, 1);
    grid->addWidget(cmdCancel, 3, 1);
    grid->setColumnMinimumWidth(0, TwipsToPixelsX(2400));
    connect(cmdOK, &QPushButton::clicked, this, &frmSrcDest::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSrcDest::cmdCancel_Click);
    Form_Load();
}

void frmSrcDest::Form_Load() {
    // Both combos get the same names in the same order.
    for (const Text& name : CatalogNamesIn(gCatalogDir)) {
        cboCopyFrom->addItem(ToQt(name));
        cboCopyTo->addItem(ToQt(name));
    }
    // With no catalog in the directory, neither combo has a current item, and OK stores two empty
    // texts.
    cboCopyFrom->setCurrentIndex(cboCopyFrom->count() > 0 ? 0 : -1);
    cboCopyTo->setCurrentIndex(cboCopyTo->count() > 0 ? 0 : -1);
    // Sizing follows the filling, so the dialog fits its widest name before it is centred.
    adjustSize();
    CenterForm(this);
}

void frmSrcDest::cmdOK_Click() {
    gCopySource = FromQt(cboCopyFrom->currentText());
    gCopyDest = FromQt(cboCopyTo->currentText());
    gDialogCancelled = false;
    done(Accepted);
}

void frmSrcDest::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

// Escape runs cmdCancel_Click, so gDialogCancelled is set as for the button.
void frmSrcDest::reject() { cmdCancel_Click(); }
