// The progress window seam: the window of a long loop with its bar, message and Cancel
// button. The step arithmetic lives in dialogs/gauge.h; this seam only shows it.
#pragma once

#include <string>

class ProgressSeam {
public:
    virtual ~ProgressSeam() = default;
    // Shows the window with a bar from 1 to maximum and the message (Windows-1252).
    // Cancel, when cancellable, sets gGaugeCancel; the window stays until Close.
    virtual void Open(int maximum, const std::string& message, bool cancellable) = 0;
    virtual void SetValue(int value) = 0;
    virtual void Close() = 0;
};

// The seam in use; a silent one (no window) until another is installed.
ProgressSeam& Progress();
// Installs a seam (not owned); nullptr goes back to the silent one.
void InstallProgress(ProgressSeam* seam);
