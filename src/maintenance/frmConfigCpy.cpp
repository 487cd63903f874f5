/*
 * Lets the user map source catalog fields onto destination fields for a copy. Form_Load reads both
 * layouts named by gCopySource and gCopyDest, resets the map, and fills one row per destination
 * field with the source field that gCopyMap puts there. A row's option button makes it current,
 * and choosing a name in cboFieldName maps that source field into the current row through
 * MapSourceIntoRow; both rows that changed are then redrawn. OK and Cancel report through
 * gDialogCancelled.
 */
#include "maintenance/frmConfigCpy.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/qt_formkit.h"
#include "platform/hourglass.h"
#include "platform/qt_text.h"
#include "storage/text1252.h"

namespace {

QLabel* RowLabel(QWidget* parent, const QString& name, int widthTwips) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The background is filled so that the palette colour set by Colour shows behind the text.
    l->setAutoFillBackground(true);
    l->setFixedWidth(TwipsToPixelsX(widthTwips));
    l->setContentsMargins(3, 0, 3, 0);
    return l;
}

// Sets white text on the given background.
void Colour(QLabel* l, const QColor& back) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
}

}  // namespace

frmConfigCpy::frmConfigCpy(QWidget* parent) : QDialog(parent) {
    setObjectName("frmConfigCpy");
    setWindowTitle("Configure Copy");
    setFont(ProgramFont());
    Label3 = DialogLabel(this, "Label3", "Copy From:");
    lblName1 = DialogLabel(this, "lblName1", "");
    Label4 = DialogLabel(this, "Label4", "To:");
    lblName2 = DialogLabel(this, "lblName2", "");
    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(3);
    rows->setHorizontalSpacing(4);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const QString n = QString::number(i);
        optCopyFrom[k] = new QRadioButton(this);
        optCopyFrom[k]->setObjectName("optCopyFrom" + n);
        lblCopyFrom[k] = RowLabel(this, "lblCopyFrom" + n, 1800);
        lblCopyFromLen[k] = RowLabel(this, "lblCopyFromLen" + n, 500);
        lblCopyTo[k] = RowLabel(this, "lblCopyTo" + n, 1800);
        lblCopyToLen[k] = RowLabel(this, "lblCopyToLen" + n, 500);
        rows->addWidget(optCopyFrom[k], i, 0);
        rows->addWidget(lblCopyFrom[k], i, 1);
        rows->addWidget(lblCopyFromLen[k], i, 2);
        rows->addWidget(lblCopyTo[k], i, 3);
        rows->addWidget(lblCopyToLen[k], i, 4);
        connect(optCopyFrom[k], &QRadioButton::clicked, this, [this, i] { optCopyFrom_Click(i); });
    }
    cboFieldName = new QComboBox(this);
    cboFieldName->setObjectName("cboFieldName");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");

    auto* names = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(lblName1), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(lblName2)})
        names->addWidget(w);
    names->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(cboFieldName);
    side->addWidget(cmdOK);
    side->addWidget(cmdCancel);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(rows);
    body->addLayout(side);
    auto* all = new QVBoxLayout(this);
    all->addLayout(names);
    all->addLayout(body);

    connect(cboFieldName, &QComboBox::activated, this, [this](int) { cboFieldName_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmConfigCpy::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConfigCpy::cmdCancel_Click);
    Form_Load();
}

void frmConfigCpy::Form_Load() {
    HourglassOn();
    // Both layouts are read into the dialog's own copies, which ShowSource and ColourRow read
    // later.
    LoadCopyLayout(gCopySource, sourceDefs_, sourceHeader_);
    LoadCopyLayout(gCopyDest, destDefs_, destHeader_);
    lblName1->setText(ToQt(gCopySource));
    lblName2->setText(ToQt(gCopyDest));
    // The map starts afresh on every load; row 0 is made current and its option button is checked
    // to match.
    ResetCopyMap(mRowOfSource);
    mCurrentRow = 0;
    optCopyFrom[0]->setChecked(true);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto k = static_cast<size_t>(i);
        ShowSource(i);
        lblCopyTo[k]->setText(ToQt(RTrim(destDefs_[k].Name)));
        lblCopyToLen[k]->setText(QString::number(destHeader_.FieldLength[k]));
        // Source names are added in field order, so a combo index is a source field index.
        cboFieldName->addItem(ToQt(RTrim(sourceDefs_[k].Name)));
        // Source cells stay grey; only destination cells can turn red.
        Colour(lblCopyFrom[k], QColor(0x80, 0x80, 0x80));
        Colour(lblCopyFromLen[k], QColor(0x80, 0x80, 0x80));
        ColourRow(i);
    }
    cboFieldName->setCurrentIndex(0);
    adjustSize();
    CenterForm(this);
    HourglassOff();
}

void frmConfigCpy::ShowSource(int row) {
    const auto k = static_cast<size_t>(row);
    // gCopyMap[row] is the source field shown in that row; a value of 3, for example, shows source
    // field 3's name and length.
    const auto s = static_cast<size_t>(gCopyMap[k]);
    lblCopyFrom[k]->setText(ToQt(RTrim(sourceDefs_[s].Name)));
    lblCopyFromLen[k]->setText(QString::number(sourceHeader_.FieldLength[s]));
}

void frmConfigCpy::ColourRow(int row) {
    const QColor back = CopyRowTooShort(row, sourceHeader_, destHeader_) ? QColor(0xFF, 0, 0) : QColor(0x80, 0x80, 0x80);
    Colour(lblCopyTo[static_cast<size_t>(row)], back);
    Colour(lblCopyToLen[static_cast<size_t>(row)], back);
}

// Only the current row changes; the combo keeps its selection.
void frmConfigCpy::optCopyFrom_Click(int row) { mCurrentRow = row; }

void frmConfigCpy::cboFieldName_Click() {
    const int other = MapSourceIntoRow(mCurrentRow, cboFieldName->currentIndex(), mRowOfSource);
    // A negative result means nothing changed, so nothing is redrawn. Otherwise both the current
    // row and the row that gave up the field have changed.
    if (other < 0) return;
    for (int row : {mCurrentRow, other}) {
        ShowSource(row);
        ColourRow(row);
    }
}

void frmConfigCpy::cmdOK_Click() {
    gDialogCancelled = false;
    done(Accepted);
}

void frmConfigCpy::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close button count as Cancel.
void frmConfigCpy::reject() { cmdCancel_Click(); }
