/*
 * Builds the warning for a catalog that cannot be read: two centred lines and an OK button in a
 * vertical layout, sized to its contents. InstallWrongCatalogForm sets gShowWrongCatalog to a
 * function that shows the warning modally over the active window.
 */
#include "mainwindow/frmWrongCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/qt_formkit.h"
#include "storage/catalog.h"

frmWrongCatalog::frmWrongCatalog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWrongCatalog");
    setWindowTitle(" CATALOG NOT COMPATIBLE");
    setFont(ProgramFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(10);
    Label1 = new QLabel("WARNING: Cannot Read This Catalog ", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignHCenter);
    Label2 = new QLabel("DO NOT TRY TO USE THIS CATALOG--you may damage it.", this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignHCenter);
    cmdOK = DialogButton(this, "cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(TwipsToPixelsX(1215));
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
    connect(cmdOK, &QPushButton::clicked, this, &frmWrongCatalog::cmdOK_Click);
    adjustSize();
    CenterForm(this);
}

void frmWrongCatalog::cmdOK_Click() { accept(); }

void InstallWrongCatalogForm() {
    gShowWrongCatalog = [] {
        // The active window is looked up each time the warning is shown, not when it is installed.
        // When there is none, the parent is null and the dialog is a top-level window.
        frmWrongCatalog form(QApplication::activeWindow());
        form.exec();
    };
}
