/*
 * Keeps the field layout editor's rows as editable copies of the work layout. Load copies the
 * names, the types and the lengths (as text), and the row methods change only those copies. Accept
 * turns the length texts back into numbers and writes every row to gWorkFieldDefs and gWorkHeader.
 * LengthOf parses a row's leading digits, and ShowSampleOf keeps sampleWidth_ in step with the row
 * last selected or changed.
 */
#include "maintenance/layouteditor.h"

#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/text1252.h"

void LayoutEditor::Load() {
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        name[k] = RTrim(gWorkFieldDefs[k].Name);
        type[k] = gWorkFieldDefs[k].Type;
        // A length no catalog can hold (a damaged layout's) shows as the editor's limit.
        const int l = gWorkHeader.FieldLength[k] > kMaxStoredFieldLength ? kMaxEditLength : gWorkHeader.FieldLength[k];
        // A length of 0 or less shows as an empty box.
        length[k] = l > 0 ? std::to_string(l) : std::string();
    }
    currentRow_ = 0;
    sampleWidth_ = 0;
}

// Parses only the leading digits ("12a" gives 12, "" gives 0) and stops once the value passes 9999
// so it cannot overflow: "123456" gives 12345.
int LayoutEditor::LengthOf(int row) const {
    int value = 0;
    for (char c : length[static_cast<size_t>(row)]) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 9999) break;
    }
    return value;
}

void LayoutEditor::SelectRow(int row) {
    if (row < 0 || row > kMaxFieldNo) return;
    currentRow_ = row;
    ShowSampleOf(row);
}

void LayoutEditor::ShowSampleOf(int row) {
    sampleWidth_ = length[static_cast<size_t>(row)].empty() ? 0 : SampleWidthOf(LengthOf(row));
}

// Both ticks come from the current row's type code; SetKey and SetSum keep the other tick, so a
// sum row (4) given a key becomes 5.
bool LayoutEditor::KeyTicked() const { return IsIndexedType(type[static_cast<size_t>(currentRow_)]); }

bool LayoutEditor::SumTicked() const { return IsSumType(type[static_cast<size_t>(currentRow_)]); }

void LayoutEditor::SetKey(bool ticked) {
    const bool sum = SumTicked();
    type[static_cast<size_t>(currentRow_)] = ticked ? (sum ? kKeySumField : kKeyField) : (sum ? kSumField : kPlainField);
}

void LayoutEditor::SetSum(bool ticked) {
    const bool key = KeyTicked();
    type[static_cast<size_t>(currentRow_)] = ticked ? (key ? kKeySumField : kSumField) : (key ? kKeyField : kPlainField);
}

void LayoutEditor::LengthChanged(int row) {
    std::string& text = length[static_cast<size_t>(row)];
    // An empty box is allowed and only updates the sample.
    if (!text.empty() && LengthOf(row) > kMaxEditLength) {
        MsgBox("Field Length Maximum is " + std::to_string(kMaxEditLength));
        text = std::to_string(kMaxEditLength);
    }
    ShowSampleOf(row);
}

void LayoutEditor::Add() {
    std::string& text = length[static_cast<size_t>(currentRow_)];
    const int n = LengthOf(currentRow_);
    // An empty box becomes 1; a length of 64 or more, such as a stored 70, stays as it is.
    if (text.empty())
        text = "1";
    else if (n < kMaxEditLength)
        text = std::to_string(n + 1);
    ShowSampleOf(currentRow_);
}

void LayoutEditor::Subtract() {
    std::string& text = length[static_cast<size_t>(currentRow_)];
    if (text.empty()) return;
    const int n = LengthOf(currentRow_);
    // A length of 1, or a text that parses to 0, becomes empty; a stored 70 becomes 69.
    text = n > 1 ? std::to_string(n - 1) : std::string();
    ShowSampleOf(currentRow_);
}

bool LayoutEditor::Accept() {
    std::array<int16_t, kFieldCount> lengths{};
    int total = 17;
    for (int i = 0; i < kFieldCount; ++i) {
        // Above 64 only a stored length, or one Subtract lowered from it.
        const int n = LengthOf(i);
        lengths[static_cast<size_t>(i)] = static_cast<int16_t>(n > kMaxStoredFieldLength ? kMaxStoredFieldLength : n);
        total += lengths[static_cast<size_t>(i)];
    }
    // The total still equal to its starting value means that every row's length was 0.
    if (total == 17) {
        MsgBox("Must Specify at lease one nozero length field.");
        return false;
    }
    // The record length comes from the capped lengths, before the rows are written.
    gWorkHeader.RecordLength = static_cast<int16_t>(RecordLengthFor(lengths));
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Names are padded or cut to the stored name length.
        gWorkFieldDefs[k].Name = PadOrCut(name[k], kFieldNameLength);
        gWorkFieldDefs[k].Type = type[k];
        gWorkHeader.FieldLength[k] = lengths[k];
    }
    return true;
}

// For example, a length of 8 with gCharWidth at 100 gives (8 + 2) x 100 = 1000 twips.
int SampleWidthOf(int length) { return (length + 2) * gCharWidth; }

bool LengthKeyAllowed(char c) { return (c >= '0' && c <= '9') || c == '\b'; }

// Control characters below 0x20 and DEL are refused before the code page test.
bool NameCharAllowed(unsigned char c) { return c >= 0x20 && c != 0x7F && FitsOem(Text(1, static_cast<char>(c))); }
