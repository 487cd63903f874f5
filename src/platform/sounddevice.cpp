/*
 * Routes SoundDevice() to the installed seam, or to a built-in device whose Open answers false, so
 * callers always get a usable reference.
 */
#include "platform/sounddevice.h"

namespace {

class NoSoundDevice final : public SoundDeviceSeam {
public:
    bool Open() override { return false; }
    void Close() override {}
};

NoSoundDevice gNoSoundDevice;
SoundDeviceSeam* gSoundDevice = &gNoSoundDevice;

}  // namespace

SoundDeviceSeam& SoundDevice() { return *gSoundDevice; }

void InstallSoundDevice(SoundDeviceSeam* seam) { gSoundDevice = seam ? seam : &gNoSoundDevice; }
