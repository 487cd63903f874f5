/*
 * Keeps the installed prompt seam. Until a seam is installed, or after a null one is given, every
 * prompt cancels: it sets gDialogCancelled and answers false.
 */
#include "mainwindow/prompts.h"

namespace {
class CancelPrompts final : public PromptSeam {
public:
    bool AskNumber(const PromptSetup&, Text&) override { return Cancel(); }
    bool AskName(const PromptSetup&, Text&) override { return Cancel(); }

private:
    static bool Cancel() {
        gDialogCancelled = true;
        return false;
    }
};
CancelPrompts gCancel;
PromptSeam* gPrompts = &gCancel;
}  // namespace

PromptSeam& Prompts() { return *gPrompts; }
void InstallPrompts(PromptSeam* prompts) { gPrompts = prompts ? prompts : &gCancel; }
