// Test double of the help viewer seam: records the files it was asked to show and answers
// whether a viewer took them (opens).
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

    bool ShowContents(const std::string& path) override {
        shown.push_back(path);
        return opens;
    }
    std::vector<std::string> shown;
    bool opens = true;
};
