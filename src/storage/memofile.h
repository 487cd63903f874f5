// The memo file NAME.MEM in the catalog directory: records of 1420 bytes, record k (from
// 1) at byte (k - 1) * 1420. A memo is its text (Windows-1252, line breaks CR LF) padded
// with blanks to 1420 bytes; a removed memo is 1420 blanks. Records are never reused.
#pragma once

#include "storage/globals.h"

inline constexpr int kMemoBytes = 1420;

// The memo of gEntry without trailing blanks; "" when it has none.
Text ReadMemo();
