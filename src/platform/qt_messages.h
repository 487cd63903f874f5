// The message seam on Qt: QMessageBox, QApplication::beep and the event loop.
#pragma once

#include "platform/messages.h"

class QtMessages final : public MessageSeam {
public:
    MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override;
    void Beep() override;
    void PumpEvents() override;
};
