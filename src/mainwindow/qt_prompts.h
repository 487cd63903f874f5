// The prompts seam on the generic prompt forms frmEnterNumber and frmEnterName.
#pragma once

#include "mainwindow/prompts.h"

class QtPrompts final : public PromptSeam {
public:
    bool AskNumber(const PromptSpec& spec, Text& typed) override;
    bool AskName(const PromptSpec& spec, Text& typed) override;
};
