// Test double of the wave player seam: records each command and answers Open with a scripted
// error number; Finish() raises the completion event as the end of a sound would.
#pragma once

#include <string>
#include <vector>

#include "platform/waveplayer.h"

class ScriptedPlayer final : public WavePlayer {
public:
    ScriptedPlayer() { InstallPlayer(this); }
    ~ScriptedPlayer() override { InstallPlayer(nullptr); }
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    void Open(const std::string& path) override {
        commands.push_back("Open " + path);
        error_ = openError;
    }
    void Play() override { commands.push_back("Play"); error_ = 0; }
    void Stop() override { commands.push_back("Stop"); error_ = 0; }
    void Close() override { commands.push_back("Close"); error_ = 0; }
    int Error() const override { return error_; }

    // Raises the completion event.
    void Finish() {
        if (onDone) onDone();
    }

    int openError = 0;  // error number that the next Open reports
    std::vector<std::string> commands;

private:
    int error_ = 0;
};
