// Report settings: the checks of the four number boxes of the Report Setup dialog, and
// what its OK stores (destination, paper option, page layout of printed lists, quick-view
// limits).
#pragma once

#include <string>

#include "entry/entryview.h"

enum class SetupBox { None, PageLength, TopMargin, QVMaxLines, QVColWidth };

struct SetupTexts {
    std::string pageLength;
    std::string topMargin;
    std::string qvMaxLines;
    std::string qvColWidth;
};

struct SetupCheck {
    bool ok = false;
    std::string message;     // shown when not ok
    SetupBox focus = SetupBox::None;
    std::string boxText;     // new text of the focus box; "" = left as typed
    int pageLength = 0, topMargin = 0, qvMaxLines = 0, qvColWidth = 0;
};

// The checks in the dialog's order; the first failure answers its message.
SetupCheck CheckReportSetup(const SetupTexts& texts);

struct SetupChoice {
    int dest = 0;
    int paper = 0;
    bool dashed = false;
    bool headings = false;
    bool lockTop = false;
    bool noSpace = false;
    bool pageNumbers = false;
};

// Stores checked values and the choices: the catalog settings (written to the open
// catalog's settings file; without a catalog they last for the run), the "RptDest" panel,
// the destination (INI file) and the paper option.
void StoreReportSetup(const SetupCheck& values, const SetupChoice& choice, EntryView& view);
