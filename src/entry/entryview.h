// The entry screen as the entry commands see it: the texts of the 21 field boxes, the
// status panels, the Picture and Sound items of the View menu with their indicators,
// the focus and the "Saving..." box. The main window implements it over its widgets;
// TextScreen (textscreen.h) keeps it in plain memory for tests and zel-bench.
#pragma once

#include <cstdint>
#include <string>

#include "storage/globals.h"

// Keys of the status panels.
inline constexpr const char* kPanelEntry = "Entry";
inline constexpr const char* kPanelCatName = "CatName";
inline constexpr const char* kPanelDeleted = "Deleted";
inline constexpr const char* kPanelSorted = "Sorted";
inline constexpr const char* kPanelRptDest = "RptDest";
inline constexpr const char* kPanelSearchMode = "SearchMode";

class EntryView {
public:
    virtual ~EntryView() = default;
    // Text of field box i (0 to 20), Windows-1252.
    virtual Text FieldText(int field) const = 0;
    virtual void SetFieldText(int field, const Text& text) = 0;
    virtual void SetPanel(const std::string& key, const std::string& text) = 0;
    virtual std::string Panel(const std::string& key) const = 0;
    // View > Picture and View > Sound.
    virtual void SetPictureMenu(bool enabled) = 0;
    virtual void SetSoundMenu(bool enabled) = 0;
    // The sound indicator: the sound icon, or the grey placeholder.
    virtual void ShowSoundIndicator(bool hasSound) = 0;
    // The thumbnail: the named picture of the catalog directory when the thumbnail is
    // switched on ("" = the grey placeholder). A picture that does not load is reported
    // by the view, which then shows the placeholder.
    virtual void ShowThumbnail(const Text& pictureName) = 0;
    virtual void FocusFirstField() = 0;
    virtual void ShowSavingBox(int32_t entry) = 0;
    virtual void CloseSavingBox() = 0;
    virtual void RepaintStatusBar() {}
    // Enables or disables the window's commands and entry screen (a long scan disables
    // them; its dialogs and message boxes stay usable).
    virtual void SetWindowEnabled(bool enabled) = 0;
    // The state without a catalog: the Edit and View menus, ReIndex, Sort, Eliminate
    // Deleted and the eight buttons off until a catalog is opened.
    virtual void DisableCatalogCommands() = 0;
    // Lays the field rows out for the layout in gHeader and gFieldDefs (none for the
    // blank layout).
    virtual void FitScreenToCatalog() = 0;
};

// "Entry # " and the number, as the "Entry" panel shows it.
std::string EntryPanelText(int32_t entry);
// Shows an entry: its fields without trailing blanks, its picture and sound items and
// indicators, and its memo or deleted state in the "Deleted" panel.
void DisplayEntry(EntryView& view, const Entry& entry);
// Copies the screen into the entry: every used field padded or cut to its length.
void AssembleEntry(const EntryView& view, Entry& entry);
// The "Deleted" panel's text for an entry: "SEE MEMO", "DELETED" or "".
std::string DeletedPanelText(const Entry& entry);
