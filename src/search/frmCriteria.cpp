/*
 * Builds a modal dialog that edits the criteria list chosen by gCriteriaMode in a CriteriaRows
 * block, and on OK passes the typed texts to AcceptCriteriaDialog. The stored lines and their
 * count come from CriteriaListOf, so the rows open showing that mode's current list. Cancel,
 * Escape and closing the window all set gDialogCancelled.
 */
#include "search/frmCriteria.h"

#include <QGridLayout>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "search/qt_criteriarows.h"
#include "search/runsearch.h"
#include "storage/globals.h"

namespace {
constexpr int kClientWidthTwips = 8310;
constexpr int kClientHeightTwips = 6150;
}  // namespace

frmCriteria::frmCriteria(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCriteria");
    setFont(ProgramFont());
    setWindowTitle(QString::fromStdString(CriteriaCaption(gCriteriaMode)));
    rows = new CriteriaRows(this, kFieldCount, kFieldNameLength * gMaxCharWidth);
    std::array<CriteriaLine, kFieldCount>* list = nullptr;
    int* count = nullptr;
    // CriteriaListOf sets both pointers through reference parameters, and they are dereferenced
    // right away, so it must set them for every value of gCriteriaMode.
    CriteriaListOf(gCriteriaMode, list, count);
    rows->Show(*list, *count);
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(rows, 0, 0, 1, 3);
    grid->addWidget(cmdOK, 1, 1);
    grid->addWidget(cmdCancel, 1, 2);
    grid->setColumnStretch(0, 1);
    connect(cmdOK, &QPushButton::clicked, this, &frmCriteria::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCriteria::cmdCancel_Click);
    SizeToLayout(this, kClientWidthTwips, kClientHeightTwips);
    CenterForm(this);
}

void frmCriteria::cmdOK_Click() {
    AcceptCriteriaDialog(rows->Texts());
    done(Accepted);
}

void frmCriteria::cmdCancel_Click() {
    // The flag is set before done() so a caller that reads it after exec() sees the cancel.
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the window's close button reach reject(), so they also set gDialogCancelled instead
// of only rejecting.
void frmCriteria::reject() { cmdCancel_Click(); }
