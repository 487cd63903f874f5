// Test double of the keystroke seam: records each macro sent. A test can run code
// "while the keys are on their way" (Busy() true) through duringSend.
#pragma once

#include <functional>
#include <vector>

#include "platform/keys.h"

class ScriptedKeys final : public KeySender {
public:
    ScriptedKeys() { InstallKeys(this); }
    ~ScriptedKeys() override { InstallKeys(nullptr); }
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    void SendKeys(const Text& stored) override {
        sent.push_back(stored);
        busy_ = true;
        if (duringSend) duringSend();
        busy_ = false;
    }
    bool Busy() const override { return busy_; }

    std::vector<Text> sent;
    std::function<void()> duringSend;

private:
    bool busy_ = false;
};
