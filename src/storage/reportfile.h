// Report layout files NAME.FMT in the program directory: 23 records of 12 bytes (276
// bytes). Records 1 to 22 are layout slots 0 to 21 (slot 21 is the entry number), record
// 23 the header slot (Width 1 = titles printed). Each record: Reserved1 (2 bytes, kept),
// Width, Row, Col, Lines (int16 LE each; Lines 1 to 21, the same in records 1 to 22),
// Reserved2 (2 bytes, kept).
#pragma once

#include "storage/globals.h"

inline constexpr int kLayoutRecordBytes = 12;

// Answers false for a missing or empty file and for a slot with Lines outside 1 to 21,
// Row outside 0 to 21, or Col or Width outside 0 to 255 (the header slot is not checked).
// The caller's layout and header are changed only when the whole file is valid.
bool ReadReportFormat(const Text& name, RptLayout& layout, RptField& header);
bool WriteReportFormat(const Text& name, RptLayout& layout, const RptField& header);
