// The catalog manager: the catalogs of one directory with their entry counts, and the
// commands New, Select, Rename, Delete, Backup, Reserve Space, Change Format and Import
// DBase. It is the only place where the current catalog changes. The dialog frmCatMaint
// shows this state and calls the commands; the main window takes part through
// MaintenanceHost, the dialog's own windows (layout editor, file chooser) through
// ManagerForms.
#pragma once

#include <string>
#include <vector>

#include "entry/textscreen.h"
#include "storage/catalog.h"
#include "storage/globals.h"

// The main window as the catalog manager sees it.
class MaintenanceHost {
public:
    virtual ~MaintenanceHost() = default;
    virtual void SetPanel(const char* key, const std::string& text) = 0;
    // The catalog commands that DisableCatalogCommands turns off, on again (in read-only
    // use the commands that change the catalog stay off).
    virtual void EnableCatalogCommands() = 0;
    virtual void FitScreenToCatalog() = 0;
    virtual void EraseScreen() = 0;
    // The window's entry screen, which shows no catalog once the open one is gone.
    virtual EntryView& Screen() = 0;
    // Shows the catalog manager modally; returns when it has closed.
    virtual void ShowCatalogManager() = 0;
};

// A main window that takes no part: the manager's dialog shown on its own.
class IdleMaintenanceHost final : public MaintenanceHost {
public:
    void SetPanel(const char*, const std::string&) override {}
    void EnableCatalogCommands() override {}
    void FitScreenToCatalog() override {}
    void EraseScreen() override {}
    EntryView& Screen() override { return screen_; }
    void ShowCatalogManager() override {}

private:
    TextScreen screen_;
};

// The File menu's Catalog Maintenance: prepares the open catalog, shows the manager, and
// takes its result over into the main window.
void OpenCatalogMaintenance(MaintenanceHost& host);

// The manager dialog's own windows.
class ManagerForms {
public:
    virtual ~ManagerForms() = default;
    // The field layout editor on gWorkFieldDefs and gWorkHeader; true on OK.
    virtual bool EditLayout(const std::string& caption) = 0;
    // The file chooser for a dBase III file; true with the path in gChosenFile.
    virtual bool ChooseDbaseFile() = 0;
    virtual void Repaint() = 0;
};

// One line of the catalog list: the name padded to 8 characters, a Tab, the entry count.
struct CatalogLine {
    Text name;
    std::string text;
};
std::string CatalogLineText(const Text& name, int32_t entryCount);

// The size that Reserve Space asks about, in the pattern "####.#": the whole kilobytes
// without leading zeros, the point, and the tenths unless they are 0 (".5", "1.", ".").
std::string ReserveSizeText(float kilobytes);

// The path of the backup helper: durevar in the running program's directory.
std::string BackupHelperPath();

struct ManagerButtons {
    bool New = true, Select = false, Rename = false, Delete = false, Backup = false, ReserveSpace = false,
         ChangeFormat = false, ImportDBase = true;
};

class CatalogManager {
public:
    CatalogManager(MaintenanceHost& host, ManagerForms& forms);

    // Loading: the directory of the current catalog, its list, the read-only states.
    void Load();
    // Shows another directory (the directory list changed).
    void ChangeDirectory(const std::string& dir);
    void FillCatalogList();

    const std::string& Dir() const { return dir_; }
    const std::vector<CatalogLine>& Lines() const { return lines_; }
    int Selected() const { return selected_; }  // -1 = no line selected
    void SelectLine(int line);
    // The highlighted catalog's name; "" when no line is selected.
    Text Highlighted() const;
    const Text& CurrentLabel() const { return currentLabel_; }
    const ManagerButtons& Buttons() const { return buttons_; }
    ManagerForms& Forms() { return forms_; }

    void New();
    void Select();
    void Rename();
    void Delete();
    void Backup();
    void ReserveSpace();
    void ChangeFormat();
    void ImportDBase();

    // Adds the line of catalog NAME of the directory shown, when its data and settings
    // files both exist; answers the line's index, -1 when nothing was added.
    int AddCatalog(const Text& name);
    void EnableCatalogButtons(bool enabled);

    std::string backupHelper;  // the helper's absolute path

private:
    bool AskNewName(const char* caption, Text& name);
    // Another catalog of the directory shown whose index files are those of a catalog
    // named name (name and except themselves are not counted); "" when there is none.
    Text IndexFilesOwner(const Text& name, const Text& except) const;
    // A name refused for a new catalog (command is the word of the abort message): its data
    // file exists, or its index files would be another catalog's (but except's).
    bool NameRefused(const Text& name, const Text& except, const char* command);
    // Removes the files of those names in the directory shown, in any letter case; false
    // after telling the user of one that could not be removed.
    bool RemoveLeftovers(const std::vector<std::string>& names);
    void RemoveLine(int line);
    // After a command closed the current catalog (gCatalogName of gCatalogDir): opens it
    // again, or leaves none open (ReopenOpenCatalog).
    void ReopenCurrent();
    // No catalog is open any more: none is current, and the main window shows no catalog
    // (ForgetOpenCatalog).
    void ForgetCurrent();

    MaintenanceHost& host_;
    ManagerForms& forms_;
    std::string dir_;
    std::vector<CatalogLine> lines_;
    int selected_ = -1;
    Text currentLabel_;
    ManagerButtons buttons_;
};
