/*
 * Keeps the installed WavePlayer, which is not owned; Player() answers nullptr until one is
 * installed.
 */
#include "platform/waveplayer.h"

namespace {
WavePlayer* gPlayer = nullptr;
}

WavePlayer* Player() { return gPlayer; }
void InstallPlayer(WavePlayer* player) { gPlayer = player; }
