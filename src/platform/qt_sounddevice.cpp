#include "platform/qt_sounddevice.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool QtSoundDevice::Open() {
    // No player is made without an output: Qt's back ends misbehave without one.
    open_ = !QMediaDevices::audioOutputs().isEmpty();
    return open_;
}

void QtSoundDevice::Close() { open_ = false; }
