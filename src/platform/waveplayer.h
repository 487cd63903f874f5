// The wave player seam: the wave-audio player with the commands Open, Play, Stop and Close, an
// error number for the last command and a completion event (end of playback, or an
// error while playing). The program installs a Qt player when the machine has an audio
// output; tests install the scripted double of scripted_waveplayer.h.
#pragma once

#include <functional>
#include <string>

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // Opens a file for playing; the error number tells whether it worked.
    virtual void Open(const std::string& path) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    // Error number of the last command: 0 = none.
    virtual int Error() const = 0;
    // Run by the device when playback has ended or failed (the completion event).
    std::function<void()> onDone;
};

// The device in use, nullptr when none was set up.
WavePlayer* Player();
// Installs a device (not owned); nullptr removes it.
void InstallPlayer(WavePlayer* player);
