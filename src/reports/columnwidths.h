// Fitting a report layout to the open catalog.
#pragma once

#include "storage/globals.h"

// Reduces the width of each field slot (0 to 20) to the open catalog's field length
// (gHeader) where the layout asks for more; the entry-number slot keeps its width.
void ClampColumnWidths(RptLayout& layout);
