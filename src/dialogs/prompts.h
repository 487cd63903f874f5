// The seam to the two generic prompts: the number prompt (digits only) and the name
// prompt. Each answers true on OK with the typed text, false on Cancel, and sets
// gDialogCancelled as the dialog protocol asks. The main window installs the prompts'
// forms; tests install ScriptedPrompts (scripted_prompts.h).
#pragma once

#include <string>

#include "storage/globals.h"

struct PromptSetup {
    std::string caption;
    std::string label;
    int maxLength = 0;     // 0 = the prompt's own limit
    bool password = false; // number prompt: typed digits show as "*"
    bool anyKey = false;   // name prompt: every key passes (else letters and digits)
    Text preset = {};      // the text the box starts with, selected
};

class PromptSeam {
public:
    virtual ~PromptSeam() = default;
    virtual bool AskNumber(const PromptSetup& setup, Text& typed) = 0;
    virtual bool AskName(const PromptSetup& setup, Text& typed) = 0;
};

// The prompts in use; one that answers Cancel until another is installed.
PromptSeam& Prompts();
void InstallPrompts(PromptSeam* prompts);

// Asks for the name of an output file in the program directory (letters and digits, the
// catalog's name proposed) and, when a file of that name and extension exists there in
// any letter case, asks kind + its path (in Windows-1252) + " already exists, OVERWRITE?".
// Answers the name as typed, or "" when cancelled or declined.
Text AskOutputFileName(const std::string& caption, const std::string& label, const std::string& extension,
                       const std::string& kind);
// The output file of a name in the program directory: an existing file of that name in
// other letter case keeps its name.
std::string OutputFilePath(const Text& name, const std::string& extension);
