// The sound device of the program: QMediaPlayer with QAudioOutput. Create it only through
// CreateQtSound, which answers nullptr when the machine has no audio output (a player
// without one crashes or never finishes).
#pragma once

#include <memory>

#include "platform/sound.h"

std::unique_ptr<SoundDevice> CreateQtSound();
