// The main window's entry screen seen through EntryView: the field boxes, the status
// panels, the Picture and Sound items with the thumbnail and the sound indicator, and
// the "Saving..." box. Made afresh for each command; the state lives in the widgets.
#pragma once

#include <memory>

#include "entry/entryview.h"

class frmZELMain;
class frmBldIndex;

class MainView final : public EntryView {
public:
    explicit MainView(frmZELMain& window);
    ~MainView() override;
    Text FieldText(int field) const override;
    void SetFieldText(int field, const Text& text) override;
    void SetPanel(const std::string& key, const std::string& text) override;
    std::string Panel(const std::string& key) const override;
    void SetPictureMenu(bool enabled) override;
    void SetSoundMenu(bool enabled) override;
    void ShowSoundIndicator(bool hasSound) override;
    void ShowThumbnail(const Text& pictureName) override;
    void FocusFirstField() override;
    void ShowSavingBox(int32_t entry) override;
    void CloseSavingBox() override;
    void RepaintStatusBar() override;
    void SetWindowEnabled(bool enabled) override;
    void DisableCatalogCommands() override;
    void FitScreenToCatalog() override;

private:
    frmZELMain& w_;
    std::unique_ptr<frmBldIndex> saving_;
};

// Read-only use: disables the menus, items and buttons that change the catalog.
void ApplyReadOnlyUse(frmZELMain& window);
