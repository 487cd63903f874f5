/*
 * Checks the four number boxes of the Report Setup dialog in a fixed order and stores an accepted
 * setup. CheckReportSetup stops at the first failure. It answers the box to focus, the message,
 * and sometimes a new text for that box. On success it answers the parsed numbers.
 * StoreReportSetup reads those numbers without looking at ok. It copies them and the dialog's
 * choices into gSettings and the report globals, updates the panel and saved destination, and
 * writes the catalog's settings file.
 */
#include "reports/reportsetup.h"

#include <charconv>

#include "storage/catalog.h"
#include "storage/settings.h"

namespace {

// A box's number: -1 for a text that is not a whole number (pasted text).
int BoxNumber(const std::string& text) {
    int v = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Parsing stops at the first non-digit, so "12a" leaves end short and gives -1. Overflow sets
    // ec, and "-5" parses but is negative, so both give -1 as well.
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return -1;
    return v;
}

SetupCheck Refuse(SetupBox box, const char* message, const char* boxText = "") {
    SetupCheck c;
    c.focus = box;
    c.message = message;
    c.boxText = boxText;
    return c;
}

}  // namespace

SetupCheck CheckReportSetup(const SetupTexts& t) {
    if (t.pageLength.empty()) return Refuse(SetupBox::PageLength, "Page Length is blank.");
    const int page = BoxNumber(t.pageLength);
    // A box that is not a number gives -1, so it is refused here with the range message.
    if (page < 4 || page > 500) return Refuse(SetupBox::PageLength, "Page length must be between 4 and 500.");
    if (t.topMargin.empty()) return Refuse(SetupBox::TopMargin, "Top Margin is blank.");
    const int margin = BoxNumber(t.topMargin);
    // The margin is bounded by the page length just accepted: page 60 allows 0 to 60.
    if (margin < 0 || margin > page) return Refuse(SetupBox::TopMargin, "Top Margin must be between 0 and Page Length.");
    if (t.qvMaxLines.empty()) return Refuse(SetupBox::QVMaxLines, "Quick View max # of lines is blank.");
    const int rows = BoxNumber(t.qvMaxLines);
    // Besides the message, the box text is reset to the nearest allowed value, "1" here or "2000"
    // below; non-numbers (-1) land here too.
    if (rows < 1) return Refuse(SetupBox::QVMaxLines, "Quick View must be set to have at least one entry.", "1");
    if (rows > 2000)
        return Refuse(SetupBox::QVMaxLines, "Quick View can only be set for a maximum of 2000 entries.", "2000");
    if (t.qvColWidth.empty()) return Refuse(SetupBox::QVColWidth, "Quick View column width is blank.");
    const int width = BoxNumber(t.qvColWidth);
    if (width < 3 || width > 64) return Refuse(SetupBox::QVColWidth, "Quick View column width must be between 3 and 64.");
    SetupCheck c;
    c.ok = true;
    c.pageLength = page;
    c.topMargin = margin;
    c.qvMaxLines = rows;
    c.qvColWidth = width;
    return c;
}

void StoreReportSetup(const SetupCheck& v, const SetupChoice& choice, EntryView& view) {
    // The checks keep every value at most 2000, so each fits an int16_t.
    gSettings.PageLength = static_cast<int16_t>(v.pageLength);
    gSettings.TopMargin = static_cast<int16_t>(v.topMargin);
    gSettings.QVMaxLines = static_cast<int16_t>(v.qvMaxLines);
    gSettings.QVColWidth = static_cast<int16_t>(v.qvColWidth);
    gSettings.DashedLine = choice.dashed ? 1 : 0;
    gSettings.ColumnHeadings = choice.headings ? 1 : 0;
    // Page numbers are stored as 2 (on) or 1 (off), not 1 or 0.
    gSettings.PageNumbers = choice.pageNumbers ? 2 : 1;
    // 0 when the top line is not locked, whatever noSpace says; when locked, 2 with noSpace and 1
    // without.
    gSettings.LockTopLine = static_cast<int16_t>(!choice.lockTop ? 0 : (choice.noSpace ? 2 : 1));
    view.SetPanel(kPanelRptDest, ReportDestText(choice.dest));
    SaveReportDest(choice.dest);
    gReportDest = choice.dest;
    gPaperOption = choice.paper;
    gDialogCancelled = false;
    // Without an open catalog there is no settings file to write: the values last for
    // the run.
    if (!gCatalogName.empty()) WriteCatalogSettings(gCatalogName, gSettings);
}
