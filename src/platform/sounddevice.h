// The sound device seam: the wave-audio device that entry sounds play on. Opening it
// succeeds only when the system has an audio output.
#pragma once

class SoundDeviceSeam {
public:
    virtual ~SoundDeviceSeam() = default;
    // Prepares the device; false when there is no audio output to play on.
    virtual bool Open() = 0;
    // Stops anything playing and releases the device. Safe when it was never opened.
    virtual void Close() = 0;
};

SoundDeviceSeam& SoundDevice();
// Installs a seam (not owned); nullptr goes back to one without any device.
void InstallSoundDevice(SoundDeviceSeam* seam);
