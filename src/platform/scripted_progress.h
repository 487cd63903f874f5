// Test double of the progress window seam: records what the window would show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/progress.h"

// Nothing is drawn; the state a real window would show is kept in public fields for a test to
// read, and comparing opened with closed shows whether every window opened was closed again.
class ScriptedProgress final : public ProgressSeam {
public:
    ScriptedProgress() { InstallProgress(this); }
    ~ScriptedProgress() override { InstallProgress(nullptr); }
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    void Open(int max, const std::string& msg, bool canCancel) override {
        open = true;
        ++opened;
        maximum = max;
        message = msg;
        cancellable = canCancel;
        // Cleared on each Open, so values holds only the SetValue calls of the latest window; the
        // opened and closed counters keep running across windows.
        values.clear();
    }
    void SetValue(int v) override { values.push_back(v); }
    void Close() override {
        open = false;
        ++closed;
    }

    bool open = false;
    int opened = 0;
    int closed = 0;
    int maximum = 0;
    std::string message;
    bool cancellable = false;
    std::vector<int> values;
};
