/*
 * Keeps the installed SoundDevice, which is not owned; Sound() answers nullptr until one is
 * installed.
 */
#include "platform/sound.h"

namespace {
SoundDevice* gDevice = nullptr;
}

SoundDevice* Sound() { return gDevice; }
void InstallSound(SoundDevice* device) { gDevice = device; }
