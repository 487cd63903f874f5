// Test double of the prompts: answers each prompt from a script (Cancel once the script
// is used up) and records what was asked.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "dialogs/prompts.h"

class ScriptedPrompts final : public PromptSeam {
public:
    ScriptedPrompts() { InstallPrompts(this); }
    ~ScriptedPrompts() override { InstallPrompts(nullptr); }
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Queues an OK with this text, or a Cancel (std::nullopt).
    void Answer(std::optional<Text> a) { script_.push_back(std::move(a)); }

    bool AskNumber(const PromptSetup& setup, Text& typed) override { return Ask(setup, typed); }
    bool AskName(const PromptSetup& setup, Text& typed) override { return Ask(setup, typed); }

    std::vector<PromptSetup> asked;

private:
    bool Ask(const PromptSetup& setup, Text& typed) {
        asked.push_back(setup);
        std::optional<Text> a;
        if (!script_.empty()) {
            a = script_.front();
            script_.pop_front();
        }
        gDialogCancelled = !a.has_value();
        if (a) typed = *a;
        return a.has_value();
    }
    std::deque<std::optional<Text>> script_;
};
