/*
 * Builds the small progress box of a Save in a grid: a field name line across the top, then Entry
 * # and the entry number. The box takes a minimum width of 4000 twips, sizes itself to its
 * contents and centres itself.
 */
#include "mainwindow/frmBldIndex.h"

#include <QGridLayout>
#include <QLabel>

#include "dialogs/qt_formkit.h"
#include "platform/qt_passivewindow.h"

frmBldIndex::frmBldIndex(QWidget* parent) : QDialog(parent) {
    setObjectName("frmBldIndex");
    setWindowTitle("Building Index.....");
    setFont(ProgramFont());
    // The box comes and goes within a Save: the keys typed meanwhile stay with the fields.
    MakePassiveWindow(this);
    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName("lblFieldName");
    Label1 = new QLabel("Entry #", this);
    Label1->setObjectName("Label1");
    lblRecNum = new QLabel(this);
    lblRecNum->setObjectName("lblRecNum");
    // The number column has a fixed minimum, so the label keeps its room as the digits change.
    lblRecNum->setMinimumWidth(TwipsToPixelsX(1200));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->addWidget(lblFieldName, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(lblRecNum, 1, 1);
    setMinimumWidth(TwipsToPixelsX(4000));
    adjustSize();
    CenterForm(this);
}
