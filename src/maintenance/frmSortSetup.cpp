/*
 * Builds the sort setup dialog: a combo of the used fields, six buttons down the right, and a
 * staircase of nine hidden labels with eight arrows that show the levels held by gSortLevelCount
 * and the SortSetup functions. Add, Remove and Clear All change the levels through those
 * functions, then show or hide the label and arrow of the level that changed. ShowSortSetup reads
 * gDialogCancelled after exec: Cancel, Escape and closing the window set it, and OK clears it only
 * after SortSetupAccept agrees.
 */
#include "maintenance/frmSortSetup.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "dialogs/qt_place.h"
#include "maintenance/sortsetup.h"
#include "platform/qt_text.h"
#include "storage/globals.h"
#include "storage/text1252.h"

namespace {

constexpr int kLevelLeft = 300;  // twips: level 0's label
constexpr int kLevelTop = 840;
constexpr int kLabelWidth = 1920;
constexpr int kLabelHeight = 285;

// A small arrow bending down and to the right, towards the next level's label.
QPixmap ArrowPicture() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(3, 1, 3, 9);
    p.drawLine(3, 9, 13, 9);
    p.drawLine(13, 9, 10, 6);
    p.drawLine(13, 9, 10, 12);
    return pm;
}

}  // namespace

frmSortSetup::frmSortSetup(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSortSetup");
    setWindowTitle("Sort Setup");
    setFont(ProgramFont());
    setFixedSize(TwipsToPixelsX(8520), TwipsToPixelsY(4200));

    cboFieldName = new QComboBox(this);
    cboFieldName->setObjectName("cboFieldName");
    PlaceTwips(cboFieldName, kLevelLeft, 240, 2700, 315);
    // Only fields with a positive length are offered, and each item's data is its field number.
    // The item index and the field number differ once a field is skipped: with only fields 0 and 2
    // in use, items 0 and 1 hold 0 and 2.
    for (int f = 0; f <= kMaxFieldNo; ++f)
        if (gHeader.FieldLength[static_cast<size_t>(f)] > 0)
            cboFieldName->addItem(ToQt(RTrim(gFieldDefs[static_cast<size_t>(f)].Name)), f);
    if (cboFieldName->count() > 0) cboFieldName->setCurrentIndex(0);

    // The reference member lets the loop fill cmdAdd through cmdCancel themselves, so all six
    // pointers are set before cmdOK and cmdRemove are used below.
    struct Button {
        QPushButton*& button;
        const char* name;
        const char* text;
        void (frmSortSetup::*click)();
    } buttons[] = {
        {cmdAdd, "cmdAdd", "&Add", &frmSortSetup::cmdAdd_Click},
        {cmdRemove, "cmdRemove", "&Remove", &frmSortSetup::cmdRemove_Click},
        {cmdClearAll, "cmdClearAll", "Cl&ear All", &frmSortSetup::cmdClearAll_Click},
        {cmdUnsort, "cmdUnsort", "&Unsort", &frmSortSetup::cmdUnsort_Click},
        {cmdOK, "cmdOK", "&OK", &frmSortSetup::cmdOK_Click},
        {cmdCancel, "cmdCancel", "&Cancel", &frmSortSetup::cmdCancel_Click},
    };
    int top = 240;
    for (Button& b : buttons) {
        b.button = DialogButton(this, b.name, b.text);
        PlaceTwips(b.button, 7080, top, 1215, 375);
        // The buttons stand 480 twips apart, with 300 more after Unsort to set OK and Cancel
        // apart: tops 240, 720, 1200 and 1680, then OK at 2460 and Cancel at 2940.
        top += b.button == cmdUnsort ? 780 : 480;
        connect(b.button, &QPushButton::clicked, this, b.click);
    }
    cmdOK->setDefault(true);
    cmdRemove->setEnabled(false);

    // The staircase: level k lies k x (label height + 3 pixels) below level 0 and 40 pixels
    // further right per level; the arrow of level k at its height, 50 twips into level k-1.
    const int labelHeight = TwipsToPixelsY(kLabelHeight);
    for (int k = 0; k < 9; ++k) {
        QLabel* l = new QLabel(this);
        l->setObjectName(QString("lblFieldName(%1)").arg(k));
        // For example, level 2 lies 80 pixels right of level 0 and 2 x (labelHeight + 3) pixels
        // below it.
        l->setGeometry(TwipsToPixelsX(kLevelLeft) + 40 * k, TwipsToPixelsY(kLevelTop) + k * (labelHeight + 3),
                       TwipsToPixelsX(kLabelWidth), labelHeight);
        l->hide();
        lblFieldName[static_cast<size_t>(k)] = l;
    }
    const QPixmap arrow = ArrowPicture();
    for (int k = 1; k < 9; ++k) {
        QLabel* a = new QLabel(this);
        a->setObjectName(QString("picArrow(%1)").arg(k - 1));
        a->setPixmap(arrow);
        const QRect above = lblFieldName[static_cast<size_t>(k - 1)]->geometry();
        const QRect at = lblFieldName[static_cast<size_t>(k)]->geometry();
        // The 16-pixel arrow is centred on level k's label: for a 19-pixel label it starts (19 -
        // 16) / 2 = 1 pixel below the label's top.
        a->setGeometry(above.left() + TwipsToPixelsX(50), at.top() + (at.height() - arrow.height()) / 2, arrow.width(),
                       arrow.height());
        a->hide();
        picArrow[static_cast<size_t>(k - 1)] = a;
    }
    // Read-only use: nothing here may change the catalog.
    if (IsReadOnlyUse())
        for (QPushButton* b : {cmdAdd, cmdClearAll, cmdUnsort, cmdOK}) b->setEnabled(false);

    SortSetupStart();
    // Centring comes last, once the fixed size is set.
    CenterForm(this);
}

void frmSortSetup::cmdAdd_Click() {
    // An empty combo (no used field) leaves nothing to add.
    if (cboFieldName->currentIndex() < 0) return;
    // The count is read before SortSetupAdd raises it, so k is the index of the new level's label.
    const int k = gSortLevelCount;
    // When SortSetupAdd refuses, no label changes.
    if (!SortSetupAdd(cboFieldName->currentData().toInt())) return;
    QLabel* l = lblFieldName[static_cast<size_t>(k)];
    l->setText(cboFieldName->currentText());
    l->show();
    // Level 0 has no arrow; arrow k-1 stands before level k.
    if (k > 0) picArrow[static_cast<size_t>(k - 1)]->show();
    cmdRemove->setEnabled(true);
}

void frmSortSetup::HideLastLevel() {
    // Callers must lower gSortLevelCount first, so that it names the level just removed.
    const int k = gSortLevelCount;  // the level just removed
    lblFieldName[static_cast<size_t>(k)]->hide();
    if (k > 0) picArrow[static_cast<size_t>(k - 1)]->hide();
}

void frmSortSetup::cmdRemove_Click() {
    if (!SortSetupRemove()) return;
    HideLastLevel();
    // Remove stays enabled while any level remains.
    cmdRemove->setEnabled(gSortLevelCount > 0);
}

void frmSortSetup::cmdClearAll_Click() {
    // The count is lowered one level at a time so that HideLastLevel hides each shown label from
    // the last: with 3 levels it hides levels 2, 1 and 0, then SortSetupClearAll runs.
    while (gSortLevelCount > 0) {
        --gSortLevelCount;
        HideLastLevel();
    }
    cmdRemove->setEnabled(false);
    SortSetupClearAll();
}

void frmSortSetup::cmdUnsort_Click() { SortSetupUnsort(); }

void frmSortSetup::cmdOK_Click() {
    // When SortSetupAccept refuses, the dialog stays open and the flag is unchanged.
    if (!SortSetupAccept()) return;
    gDialogCancelled = false;
    accept();
}

void frmSortSetup::cmdCancel_Click() {
    gDialogCancelled = true;
    QDialog::reject();
}

// Escape goes through Cancel, so the flag is set as for the button.
void frmSortSetup::reject() { cmdCancel_Click(); }

void frmSortSetup::closeEvent(QCloseEvent* event) {
    // Closing from the title bar also counts as a cancel.
    gDialogCancelled = true;
    QDialog::closeEvent(event);
}

bool ShowSortSetup(QWidget* parent) {
    frmSortSetup form(parent);
    // The flag is set before exec, so any way out other than OK reads as cancelled.
    gDialogCancelled = true;
    form.exec();
    return !gDialogCancelled;
}
