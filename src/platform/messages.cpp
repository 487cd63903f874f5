/*
 * Routes message boxes, beeps and event pumping through one installed seam; until a seam is
 * installed, or after nullptr, a silent seam beeps nothing and answers each box with
 * DefaultAnswer.
 */
#include "platform/messages.h"

namespace {

class SilentMessages final : public MessageSeam {
public:
    MsgAnswer Show(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
};

SilentMessages gSilent;
MessageSeam* gSeam = &gSilent;

}  // namespace

MessageSeam& Messages() { return *gSeam; }

void InstallMessages(MessageSeam* seam) { gSeam = seam ? seam : &gSilent; }

// Example: YesNoCancel has no case of its own and falls to Cancel, as do OKCancel and RetryCancel.
MsgAnswer DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK: return MsgAnswer::OK;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    default: return MsgAnswer::Cancel;
    }
}

MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) {
    return gSeam->Show(text, title, buttons, icon);
}

void Beep() { gSeam->Beep(); }

void DoEvents() { gSeam->PumpEvents(); }
