// An entry screen held in plain memory: what the entry commands show, for tests and
// zel-bench.
#pragma once

#include <array>
#include <map>

#include "entry/entryview.h"

// EntryView kept in fields and counters, so the screen calls that the entry commands make can be
// checked afterwards without a window.
class TextScreen : public EntryView {
public:
    // field indexes the kFieldCount array directly, with no range check.
    Text FieldText(int field) const override { return fields[field]; }
    void SetFieldText(int field, const Text& text) override { fields[field] = text; }
    void SetPanel(const std::string& key, const std::string& text) override { panels[key] = text; }
    // Uses find instead of operator[], so asking for a key that was never set returns "" and adds
    // no entry.
    std::string Panel(const std::string& key) const override {
        auto it = panels.find(key);
        return it == panels.end() ? "" : it->second;
    }
    void SetPictureMenu(bool enabled) override { pictureMenu = enabled; }
    void SetSoundMenu(bool enabled) override { soundMenu = enabled; }
    void ShowSoundIndicator(bool hasSound) override { soundIcon = hasSound; }
    void ShowThumbnail(const Text& pictureName) override { thumbnail = pictureName; }
    // Only counts the calls, because no field here actually holds focus.
    void FocusFirstField() override { ++focusCalls; }
    void ShowSavingBox(int32_t entry) override {
        savingShown = true;
        savingEntry = entry;
    }
    void CloseSavingBox() override { savingShown = false; }
    // disabledCount counts only the disabling calls, so a test can tell whether the window was
    // disabled at some point even after it is enabled again.
    void SetWindowEnabled(bool enabled) override {
        windowEnabled = enabled;
        if (!enabled) ++disabledCount;
    }
    void DisableCatalogCommands() override { catalogCommands = false; }
    void FitScreenToCatalog() override { ++layouts; }

    std::array<Text, kFieldCount> fields;
    std::map<std::string, std::string> panels;
    bool pictureMenu = false;
    bool soundMenu = false;
    bool soundIcon = false;
    Text thumbnail;
    int focusCalls = 0;
    bool savingShown = false;
    int32_t savingEntry = 0;
    bool windowEnabled = true;
    int disabledCount = 0;
    bool catalogCommands = true;  // off once DisableCatalogCommands was called
    int layouts = 0;              // FitScreenToCatalog calls
};
