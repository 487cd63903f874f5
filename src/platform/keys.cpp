/*
 * Routes keystrokes through one installed sender, falling back to one that types nothing and is
 * never busy.
 */
#include "platform/keys.h"

namespace {
class SilentKeys final : public KeySender {
public:
    void SendKeys(const Text&) override {}
    bool Busy() const override { return false; }
};
SilentKeys gSilent;
KeySender* gSender = &gSilent;
}  // namespace

KeySender& Keys() { return *gSender; }
void InstallKeys(KeySender* sender) { gSender = sender ? sender : &gSilent; }
