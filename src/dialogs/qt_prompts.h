// The prompts seam on the generic prompt forms frmEnterNumber and frmEnterName.
#pragma once

#include "dialogs/prompts.h"

class QtPrompts final : public PromptSeam {
public:
    bool AskNumber(const PromptSetup& setup, Text& typed) override;
    bool AskName(const PromptSetup& setup, Text& typed) override;
};
