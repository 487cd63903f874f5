// The catalog manager on a scratch directory, with scripted prompts, messages, hourglass
// and program runner, and a main window and dialog windows that record what they are
// asked to do.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/scripted_prompts.h"
#include "maintenance/catalogmanager.h"
#include "platform/scripted_hourglass.h"
#include "platform/scripted_programrunner.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/inifile.h"
#include "storage/settings.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

class RecordingHost final : public MaintenanceHost {
public:
    void SetPanel(const char* key, const std::string& text) override { panels[key] = text; }
    void EnableCatalogCommands() override { ++enabled; }
    void FitScreenToCatalog() override { calls.push_back("fit"); }
    void EraseScreen() override { calls.push_back("erase"); }
    EntryView& Screen() override { return screen; }
    void ShowCatalogManager() override {
        calls.push_back("show");
        if (onShow) onShow();
    }
    // The window's entry screen; the panels the manager sets are its panels too.
    TextScreen screen;
    std::map<std::string, std::string>& panels = screen.panels;
    std::vector<std::string> calls;
    std::function<void()> onShow;
    int enabled = 0;
};

class RecordingForms final : public ManagerForms {
public:
    // The layout editor: the function edits the work layout; its answer is OK or Cancel.
    bool EditLayout(const std::string& caption) override {
        captions.push_back(caption);
        return editor ? editor() : false;
    }
    bool ChooseDbaseFile() override {
        gChosenFile = chosen;
        return !chosen.empty();
    }
    void Repaint() override {}
    std::function<bool()> editor;
    std::vector<std::string> captions;
    std::string chosen;
};

class ManagerTest : public ZelTest {
protected:
    ManagerTest() {
        InitCatalogExtensions();
        manager.backupHelper = "/opt/zel/durevar";
    }
    ~ManagerTest() override { CloseAllFiles(); }

    // Opens catalog NAME of dir as the current catalog, as the start-up does.
    void OpenAsCurrent(const std::string& catalogDir, const Text& name) {
        gCatalogDir = catalogDir;
        gCatalogName = name;
        gDataFile = OpenCatalog(catalogDir, name);
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings(name, gSettings);
    }
    // Loads the manager on dir and highlights the line of NAME.
    void Highlight(const Text& name) {
        manager.ChangeDirectory(manager.Dir().empty() ? dir.path() : manager.Dir());
        for (size_t i = 0; i < manager.Lines().size(); ++i)
            if (manager.Lines()[i].name == name) manager.SelectLine(static_cast<int>(i));
        ASSERT_EQ(manager.Highlighted(), name);
    }
    std::vector<std::string> LineTexts() const { return LineTexts(manager); }
    static std::vector<std::string> LineTexts(const CatalogManager& m) {
        std::vector<std::string> t;
        for (const CatalogLine& l : m.Lines()) t.push_back(l.text);
        return t;
    }
    std::string CurrentDB() const { return IniReadString(gIniPath, "Database", "CurrentDB", "?"); }

    ScriptedPrompts prompts;
    ScriptedHourglass hourglass;
    ScriptedProgramRunner runner;
    RecordingHost host;
    RecordingForms forms;
    CatalogManager manager{host, forms};
};
