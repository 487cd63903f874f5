/*
 * Lists the program directory's layout files and carries out the maintenance commands on the
 * selected name, with names_ and selected_ as the dialog's list state. New and Edit fill the
 * working layout (InitLayout or ReadSelected) before the designer runs on it, and only an OK from
 * the designer writes the file. Edit, Rename, Delete and Select then bring the active layout,
 * gReportName or the catalog settings in line when the name is the current report. Commands that
 * change files pass through NameToChange or AskNewName first.
 */
#include "reports/reportmaint.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "dialogs/prompts.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "reports/columnwidths.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"

namespace {

constexpr int kEntryNumberSlot = kLayoutSlots - 1;

void TellReportInvalid() {
    Beep();
    MsgBox("Report is invalid.", MsgButtons::OK, MsgIcon::Exclamation);
}

// Compared upper-cased, as listed names are, so a current report stored in another letter case
// still matches; with no current report nothing matches.
bool IsCurrentReport(const Text& name) { return !gReportName.empty() && UpperCase1252(gReportName) == name; }

// Needs at least one character before the ending, so a file named only ".fmt" is no layout; the
// ending itself may be in any letter case.
bool EndsInFmt(const std::string& file) {
    return file.size() > 4 && UpperCase1252(file.substr(file.size() - 4)) == ".FMT";
}

}  // namespace

void InitLayout() {
    for (int i = 0; i < kLayoutSlots; ++i) {
        gWorkLayout[i] = RptField{};
        // The entry-number slot defaults to 6 wide; every other slot starts at its catalog field
        // length.
        gWorkLayout[i].Width = i == kEntryNumberSlot ? 6 : gHeader.FieldLength[i];
        gWorkLayout[i].Lines = 1;
    }
    gWorkLayoutHeader = RptField{};
}

std::vector<Text> ListReportFormats(const std::string& dir) {
    std::vector<std::string> files;
    // An empty dir means the working directory; a directory that cannot be opened gives an empty
    // list.
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string file = e->d_name;
            struct stat st;
            // Hidden files (a leading dot) are not listed, as a file list does not show them.
            if (file[0] == '.' || !EndsInFmt(file)) continue;
            // stat follows links, so a link to a regular file is listed too; directories and other
            // kinds are skipped.
            if (::stat(JoinPath(dir, file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(file);
        }
        ::closedir(d);
    }
    // Case-insensitive order with the raw name breaking ties, so "a.fmt" and "A.FMT" keep a fixed
    // order; both give the same upper-cased name, which then appears twice.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const Text ua = UpperCase1252(a), ub = UpperCase1252(b);
        return ua != ub ? ua < ub : a < b;
    });
    std::vector<Text> names;
    for (const std::string& file : files) {
        // The file system's name in the program's code page, as messages show paths; a
        // name without a Windows-1252 form, or not a report name in it, is not listed.
        bool lossless = true;
        // The four-character ending is dropped before converting: "Sales.fmt" becomes "SALES".
        const Text name = UpperCase1252(AnsiFromUtf8(file.substr(0, file.size() - 4), &lossless));
        if (lossless && IsValidCatalogName(name)) names.push_back(name);
    }
    return names;
}

ReportMaintenance::ReportMaintenance(Designer designer) : designer_(std::move(designer)) {}

bool ReportMaintenance::ChangesAllowed() { return !IsReadOnlyUse(); }

void ReportMaintenance::FillList() {
    names_ = ListReportFormats(gProgramDir);
    // The first name, or -1 on an empty list, unless the current report is listed.
    selected_ = names_.empty() ? -1 : 0;
    for (size_t i = 0; i < names_.size(); ++i) {
        if (IsCurrentReport(names_[i])) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
}

void ReportMaintenance::SetSelected(int index) {
    // An index outside the list is ignored and the previous selection stays.
    if (index >= 0 && index < static_cast<int>(names_.size())) selected_ = index;
}

Text ReportMaintenance::SelectedName() const { return selected_ < 0 ? Text() : names_[static_cast<size_t>(selected_)]; }

// The name is appended unsorted; an existing selection stays where it is.
void ReportMaintenance::AddName(const Text& name) {
    names_.push_back(name);
    if (selected_ < 0) selected_ = 0;
}

bool ReportMaintenance::AskNewName(const char* caption, const char* instruction, const char* what, Text& name) {
    PromptSetup setup;
    setup.caption = caption;
    setup.label = instruction;
    setup.maxLength = 8;
    Text typed;
    if (!Prompts().AskName(setup, typed)) return false;
    // Upper-cased before the validity and existence checks, so "sales" is checked and returned as
    // "SALES".
    name = UpperCase1252(typed);
    if (!IsValidCatalogName(name)) return false;
    if (ReportFormatExists(name)) {
        Beep();
        MsgBox(std::string("Report format already exists. ") + what + " Aborted.");
        return false;
    }
    return true;
}

bool ReportMaintenance::ReadSelected(const Text& name) {
    if (!ReadReportFormat(name, gWorkLayout, gWorkLayoutHeader)) {
        TellReportInvalid();
        return false;
    }
    ClampColumnWidths(gWorkLayout);
    return true;
}

void ReportMaintenance::New() {
    if (!ChangesAllowed()) return;
    Text name;
    if (!AskNewName("New Report", "Enter New Report", "NEW", name)) return;
    // A cancelled designer writes nothing and adds no name; a failed write leaves the list
    // unchanged too.
    InitLayout();
    if (!designer_("  (" + name + ")")) return;
    if (WriteReportFormat(name, gWorkLayout, gWorkLayoutHeader)) AddName(name);
}

void ReportMaintenance::Edit() {
    const Text name = SelectedName();
    // Read-only use is refused before the file is read, so no invalid-report message appears then.
    if (name.empty() || !ChangesAllowed() || !ReadSelected(name)) return;
    HourglassOn();
    const bool ok = designer_("   (" + name + ")");
    HourglassOff();
    if (!ok || !WriteReportFormat(name, gWorkLayout, gWorkLayoutHeader)) return;
    // Only the current report's active copy follows the edit; for another name the working layout
    // alone holds it.
    if (IsCurrentReport(name)) {
        gActiveLayout = gWorkLayout;
        gActiveLayoutHeader = gWorkLayoutHeader;
    }
}

Text ReportMaintenance::NameToChange() const {
    const Text name = SelectedName();
    if (name.empty() || !ChangesAllowed()) return Text();
    if (!ReportFormatExists(name)) {
        TellReportInvalid();
        return Text();
    }
    return name;
}

void ReportMaintenance::Copy() {
    const Text from = NameToChange();
    Text to;
    if (from.empty() || !AskNewName("Copy Report Format", "Enter New Report Name", "Copy", to)) return;
    HourglassOn();
    const bool copied = CopyReportFormat(from, to);
    HourglassOff();
    if (copied) AddName(to);
}

void ReportMaintenance::Rename() {
    const Text from = NameToChange();
    Text to;
    if (from.empty() || !AskNewName("Rename Report", "Enter New Report Name", "Rename", to)) return;
    if (!RenameReportFormat(from, to)) return;
    if (IsCurrentReport(from)) gReportName = to;
    // selected_ still indexes the old name; the new name goes to the end of the list and becomes
    // the selection.
    names_.erase(names_.begin() + selected_);
    names_.push_back(to);
    selected_ = static_cast<int>(names_.size()) - 1;
}

void ReportMaintenance::Delete() {
    const Text name = NameToChange();
    if (name.empty()) return;
    if (MsgBox("Really want to delete " + name + "?", MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) return;
    if (!DeleteReportFormat(name)) return;
    names_.erase(names_.begin() + selected_);
    if (IsCurrentReport(name)) gReportName.clear();
    // After a deletion the first remaining name is selected, or none when the list is empty.
    selected_ = names_.empty() ? -1 : 0;
}

void ReportMaintenance::SelectReport() {
    const Text name = SelectedName();
    if (name.empty() || !ReadSelected(name)) return;
    gActiveLayout = gWorkLayout;
    gActiveLayoutHeader = gWorkLayoutHeader;
    gReportName = name;
    // The selected layout becomes the active one only after it reads back valid; a failed read
    // keeps the previous report.
    gSettings.ReportSelected = 2;
    // Without an open catalog there is no settings file to record it in: the layout is
    // used for this run only.
    if (!gCatalogName.empty()) WriteCatalogSettings(gCatalogName, gSettings);
}
