// Report layout files NAME.FMT in the program directory: 23 records of 12 bytes (276
// bytes). Records 1 to 22 are layout slots 0 to 21 (slot 21 is the entry number), record
// 23 the header slot (Width 1 = titles printed). Each record: Reserved1 (2 bytes, kept),
// Width, Row, Col, Lines (int16 LE each; Lines 1 to 21, the same in records 1 to 22),
// Reserved2 (2 bytes, kept).
//
// A layout file is never rewritten in place: the new bytes go to a temporary file beside
// it, which is synced and then renamed over it, so that the name always holds the old
// file or the new one, whole. Names are looked up without regard to letter case; a new
// file is named NAME.FMT as given.
#pragma once

#include <string>

#include "storage/globals.h"

inline constexpr int kLayoutRecordBytes = 12;

// Answers false for a missing or empty file and for a slot with Lines outside 1 to 21,
// Row outside 0 to 21, or Col or Width outside 0 to 255 (the header slot is not checked).
// The caller's layout and header are changed only when the whole file is valid.
bool ReadReportFormat(const Text& name, RptLayout& layout, RptField& header);
bool WriteReportFormat(const Text& name, RptLayout& layout, const RptField& header);

// The layout file of a name in the program directory: the existing file of that name in
// any letter case, else NAME.FMT. "" for a name that is not 1 to 8 letters and digits.
std::string ReportFormatPath(const Text& name);
bool ReportFormatExists(const Text& name);
// Copies the layout file of from, byte for byte, to a new file of the name to.
bool CopyReportFormat(const Text& from, const Text& to);
// Renames the layout file of from to the name to (which must not exist yet).
bool RenameReportFormat(const Text& from, const Text& to);
bool DeleteReportFormat(const Text& name);
