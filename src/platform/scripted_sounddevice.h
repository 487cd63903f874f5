// Test double of the sound device seam: a device that is there or not, as the test says.
#pragma once

#include "platform/sounddevice.h"

class ScriptedSoundDevice final : public SoundDeviceSeam {
public:
    explicit ScriptedSoundDevice(bool present = true) : present(present) { InstallSoundDevice(this); }
    ~ScriptedSoundDevice() override { InstallSoundDevice(nullptr); }
    ScriptedSoundDevice(const ScriptedSoundDevice&) = delete;
    ScriptedSoundDevice& operator=(const ScriptedSoundDevice&) = delete;

    bool Open() override {
        ++opened;
        return present;
    }
    void Close() override { ++closed; }
    bool present;
    int opened = 0;
    int closed = 0;
};
