// Report maintenance: the report layouts of the program directory (NAME.FMT), listed,
// created and edited through the layout designer, copied, renamed, deleted and selected as
// the layout used for printer and file output. The dialog shows this state and calls the
// commands; every question goes through the prompt and message seams.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/globals.h"

// The layout of a new report into the working layout: every field at its catalog field
// length, the entry number 6 wide, nothing placed, one line per entry, no titles.
void InitLayout();

// The names of the layout files in dir: ordinary files whose names end in ".fmt" in any
// letter case, without that ending, converted to Windows-1252 and upper-cased, in name
// order; names that are not 1 to 8 letters and digits after that are left out.
std::vector<Text> ListReportFormats(const std::string& dir);

class ReportMaintenance {
public:
    // Runs the layout designer on the working layout, its caption extended by suffix;
    // answers true when it ended with OK.
    using Designer = std::function<bool(const std::string& captionSuffix)>;

    explicit ReportMaintenance(Designer designer);

    // Lists the program directory's layouts and selects the current report's name (or
    // the first one).
    void FillList();
    const std::vector<Text>& Names() const { return names_; }
    int Selected() const { return selected_; }
    void SetSelected(int index);
    // Copy, Edit, Rename, Delete and Select work on a selected name.
    bool ReportButtonsEnabled() const { return !names_.empty(); }
    // New, Edit, Copy, Rename and Delete change files; read-only use allows none of them.
    static bool ChangesAllowed();

    void New();
    void Edit();
    void Copy();
    void Rename();
    void Delete();
    // Makes the selected layout the active one and records it in the catalog settings.
    void SelectReport();

private:
    // The selected name, or "" when none.
    Text SelectedName() const;
    // The selected name for a command that changes its file: "" when none is selected, in
    // read-only use, or after telling the user that the report is invalid (a name that
    // breaks the name rule, or a file that has gone).
    Text NameToChange() const;
    // Asks for a new name (upper-cased); false when cancelled or when a layout of that
    // name exists already (told with "Report format already exists. <what> Aborted.").
    bool AskNewName(const char* caption, const char* instruction, const char* what, Text& name);
    // Reads the selected layout into the working layout and fits its widths to the
    // catalog; false after telling the user that the report is invalid.
    bool ReadSelected(const Text& name);
    void AddName(const Text& name);

    Designer designer_;
    std::vector<Text> names_;
    int selected_ = -1;
};
