// The sound device on Qt Multimedia: present when the system lists an audio output.
#pragma once

#include "platform/sounddevice.h"

class QtSoundDevice final : public SoundDeviceSeam {
public:
    bool Open() override;
    void Close() override;

private:
    bool open_ = false;
};
