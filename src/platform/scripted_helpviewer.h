// Test double of the help viewer seam: records the files it was asked to show.
#pragma once

#include <string>
#include <vector>

#include "platform/helpviewer.h"

class ScriptedHelpViewer final : public HelpViewerSeam {
public:
    ScriptedHelpViewer() { InstallHelpViewer(this); }
    ~ScriptedHelpViewer() override { InstallHelpViewer(nullptr); }
    ScriptedHelpViewer(const ScriptedHelpViewer&) = delete;
    ScriptedHelpViewer& operator=(const ScriptedHelpViewer&) = delete;

    void ShowContents(const std::string& path) override { shown.push_back(path); }
    std::vector<std::string> shown;
};
