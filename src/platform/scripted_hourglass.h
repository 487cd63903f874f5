// Test double of the hourglass seam: remembers whether the pointer is busy.
#pragma once

#include "platform/hourglass.h"

class ScriptedHourglass final : public HourglassSeam {
public:
    ScriptedHourglass() { InstallHourglass(this); }
    ~ScriptedHourglass() override { InstallHourglass(nullptr); }
    ScriptedHourglass(const ScriptedHourglass&) = delete;
    ScriptedHourglass& operator=(const ScriptedHourglass&) = delete;

    void SetBusy(bool b) override {
        busy = b;
        if (b) ++turnedOn;
    }
    bool busy = false;
    int turnedOn = 0;
};
