// The keystroke seam: macro playback hands a stored macro (storage/macrotext.h) to the
// sender, which types it into the program's own focused control without waiting for the
// keys to be handled. Busy() is true while sent keys are still on their way, so that a
// key of a macro cannot set off another macro.
#pragma once

#include "storage/globals.h"

class KeySender {
public:
    virtual ~KeySender() = default;
    virtual void SendKeys(const Text& stored) = 0;
    virtual bool Busy() const = 0;
};

// The sender in use; one that sends nothing until another is installed.
KeySender& Keys();
// Installs a sender (not owned); nullptr goes back to the silent one.
void InstallKeys(KeySender* sender);
