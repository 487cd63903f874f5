// The wave player of the program: QMediaPlayer with QAudioOutput. Create it only through
// CreateQtWavePlayer, which answers nullptr when the machine has no audio output (a player
// without one crashes or never finishes).
#pragma once

#include <memory>

#include "platform/waveplayer.h"

std::unique_ptr<WavePlayer> CreateQtWavePlayer();
