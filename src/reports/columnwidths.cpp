/*
 * Caps each layout slot's width at the open catalog's field length.
 */
#include "reports/columnwidths.h"

void ClampColumnWidths(RptLayout& layout) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (gHeader.FieldLength[i] < layout[i].Width) layout[i].Width = gHeader.FieldLength[i];
    }
}
