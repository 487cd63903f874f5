// Test double of the report dialogs: titles and font choices from a script, a count of
// setup dialogs.
#pragma once

#include <deque>
#include <optional>

#include "reports/reportdialogs.h"

class ScriptedReportDialogs final : public ReportDialogSeam {
public:
    ScriptedReportDialogs() { InstallReportDialogs(this); }
    ~ScriptedReportDialogs() override { InstallReportDialogs(nullptr); }
    ScriptedReportDialogs(const ScriptedReportDialogs&) = delete;
    ScriptedReportDialogs& operator=(const ScriptedReportDialogs&) = delete;

    // Queues an OK with this title, or No Title (std::nullopt). No Title once used up.
    void Title(std::optional<Text> t) { titles_.push_back(std::move(t)); }
    // Queues a font choice (size 0 = cancelled).
    void Font(const FontPick& pick, int size) { fonts_.push_back({pick, size}); }

    bool AskTitle(Text& title) override {
        ++titlesAsked;
        std::optional<Text> t;
        if (!titles_.empty()) {
            t = titles_.front();
            titles_.pop_front();
        }
        gDialogCancelled = !t;
        if (t) title = *t;
        return t.has_value();
    }
    int GetFont(FontPick& pick) override {
        ++fontsAsked;
        if (fonts_.empty()) return 0;
        auto [p, size] = fonts_.front();
        fonts_.pop_front();
        if (size != 0) pick = p;
        return size;
    }
    void PrintSetup() override { ++setups; }

    int titlesAsked = 0;
    int fontsAsked = 0;
    int setups = 0;

private:
    std::deque<std::optional<Text>> titles_;
    std::deque<std::pair<FontPick, int>> fonts_;
};
