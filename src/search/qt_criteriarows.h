// The criteria lines of the search and criteria dialogs: one row per field (a label with
// the field's stored name and a text box), rows spaced by a one-line box's height plus 3
// pixels, rows of fields without length hidden, a sunken frame painted around each shown
// box. The boxes take any Windows-1252 text, of any length, pasted too. One line can be
// marked (the key field's: red label, red box); the others are black on light grey.
// Also FillIndexList, the key-field list of the search and list dialogs.
#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "storage/globals.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CriteriaRows final : public QWidget {
public:
    // rows: 20 (fields 0 to 19) or 21; labelWidthTwips: the labels' width.
    CriteriaRows(QWidget* parent, int rows, int labelWidthTwips);

    int Rows() const { return static_cast<int>(boxes_.size()); }
    // Field i's row is shown (its field has a length).
    bool Used(int i) const;
    std::vector<Text> Texts() const;
    // Puts each line's text into the box of its field (lines of fields without a row or
    // without length are left out).
    void Show(const std::array<CriteriaLine, kFieldCount>& list, int count);
    // Empties the boxes of the shown rows.
    void ClearTexts();
    // Marks the shown rows whose label caption equals name (none for an empty name).
    void MarkRowsNamed(const QString& name);

    std::vector<QLabel*> lblFieldName;
    std::vector<QLineEdit*> txtFieldData;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<QLineEdit*>& boxes_ = txtFieldData;
};

// Fills a key-field list with the catalog's key fields (stored names; each item's data is
// its field number) and selects gKeyField's item, else the first.
void FillIndexList(QComboBox* list);
void FillIndexList(QListWidget* list);

// The field number of a key-field list's selected item; -1 for an empty list.
int SelectedKeyField(const QComboBox* list);
