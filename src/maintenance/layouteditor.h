// The field layout editor's rules: 21 rows of a name (at most 14 characters that the
// stored code page of field names holds), a length (1 to 64, or empty for a field that is
// not used) and a type (2 plain, 3 key, 4 sum, 5 key and sum). A stored length above 64
// (an imported catalog's) stays as it is until the user types into its row. It edits a copy of the work layout (gWorkFieldDefs, gWorkHeader) and
// writes it back only on OK, with the record length computed. The dialog frmCatSetup
// shows these rows and passes the user's actions in.
#pragma once

#include <array>
#include <string>

#include "storage/globals.h"

inline constexpr int kMaxEditLength = 64;

class LayoutEditor {
public:
    // Takes the rows from the work layout; row 0 becomes the current row.
    void Load();

    std::array<Text, kFieldCount> name;           // as typed, right-trimmed on loading
    std::array<std::string, kFieldCount> length;  // the length box's text, "" = none
    std::array<int16_t, kFieldCount> type{};

    int CurrentRow() const { return currentRow_; }
    // A click on a row.
    void SelectRow(int row);
    bool KeyTicked() const;
    bool SumTicked() const;
    // The Key and Sum check boxes of the current row.
    void SetKey(bool ticked);
    void SetSum(bool ticked);
    // After the user typed into the row's length: a value above 64 is told and set to 64.
    void LengthChanged(int row);
    // Add and Subtract on the current row's length, from the length it shows: Add raises
    // a length below 64 by 1, Subtract lowers any length by 1 (1 becomes empty).
    void Add();
    void Subtract();
    // Width of the sample panel in twips (SampleWidthOf the length last changed); 0 for an
    // empty length.
    int SampleWidth() const { return sampleWidth_; }
    // OK: false (after the message) when no field has a length; otherwise the work layout
    // takes the rows and the record length.
    bool Accept();

private:
    int LengthOf(int row) const;
    void ShowSampleOf(int row);
    int currentRow_ = 0;
    int sampleWidth_ = 0;
};

// Width in twips of the sample of a field of length characters: the length plus 2, in
// average characters of the main window's font (gCharWidth).
int SampleWidthOf(int length);

// Keys typed into a length box: digits and Backspace pass; the rest is refused.
bool LengthKeyAllowed(char c);
// A Windows-1252 character typed into a name box: it passes when it is printable and the
// stored code page of field names (CP437) holds it.
bool NameCharAllowed(unsigned char c);
