/*
 * Keeps the progress window seam in use behind one pointer; the fallback shows no window, so loops
 * run unchanged without one.
 */
#include "platform/progress.h"

namespace {

class SilentProgress final : public ProgressSeam {
public:
    void Open(int, const std::string&, bool) override {}
    void SetValue(int) override {}
    void Close() override {}
};

SilentProgress gSilentProgress;
ProgressSeam* gProgress = &gSilentProgress;

}  // namespace

ProgressSeam& Progress() { return *gProgress; }

void InstallProgress(ProgressSeam* seam) { gProgress = seam ? seam : &gSilentProgress; }
