// Test double of the message seam: records every box, beep and pump, and answers each
// box from a script (the box's default answer once the script is used up).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"

class ScriptedMessages final : public MessageSeam {
public:
    struct Shown {
        std::string text;
        std::string title;
        MsgButtons buttons;
        MsgIcon icon;
    };

    ScriptedMessages() { InstallMessages(this); }
    ~ScriptedMessages() override { InstallMessages(nullptr); }
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Queues answers for the next boxes, in order.
    void Answer(MsgAnswer a) { script_.push_back(a); }
    void Answer(std::initializer_list<MsgAnswer> answers) { script_.insert(script_.end(), answers); }
    // Runs on every pump (a test can press a gauge's Cancel from here).
    void OnPump(std::function<void()> f) { onPump_ = std::move(f); }

    MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override {
        shown.push_back({text, title, buttons, icon});
        if (script_.empty()) return DefaultAnswer(buttons);
        MsgAnswer a = script_.front();
        script_.pop_front();
        return a;
    }
    void Beep() override { ++beeps; }
    void PumpEvents() override {
        ++pumps;
        if (onPump_) onPump_();
    }

    // Texts of the boxes shown so far.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& s : shown) t.push_back(s.text);
        return t;
    }
    void Clear() { shown.clear(); beeps = 0; pumps = 0; }

    std::vector<Shown> shown;
    int beeps = 0;
    int pumps = 0;

private:
    std::deque<MsgAnswer> script_;
    std::function<void()> onPump_;
};
