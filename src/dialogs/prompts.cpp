/*
 * Until other prompts are installed, the default seam answers Cancel and sets gDialogCancelled.
 * AskOutputFileName asks for a name, checks it again, then confirms before overwriting.
 */
#include "dialogs/prompts.h"

#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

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
// Passing null brings back the cancelling prompts, so Prompts() never returns null.
void InstallPrompts(PromptSeam* prompts) { gPrompts = prompts ? prompts : &gCancel; }

std::string OutputFilePath(const Text& name, const std::string& extension) {
    // The file goes in the program directory. ResolvePath keeps an existing file's own letter
    // case.
    return ResolvePath(JoinPath(gProgramDir, name + extension));
}

Text AskOutputFileName(const std::string& caption, const std::string& label, const std::string& extension,
                       const std::string& kind) {
    PromptSetup setup;
    setup.caption = caption;
    setup.label = label;
    setup.maxLength = 8;
    setup.preset = gCatalogName;
    Text typed;
    // The prompt passes letters and digits only; the name rule is checked again all the same.
    if (!Prompts().AskName(setup, typed) || !IsValidCatalogName(typed)) return "";
    const std::string path = OutputFilePath(typed, extension);
    // An existing file is replaced only when the user answers Yes; any other answer returns "".
    if (FileExists(path) &&
        MsgBox(kind + AnsiFromUtf8(path) + " already exists, OVERWRITE?", MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return "";
    return typed;
}

