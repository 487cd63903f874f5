// The keystroke sender of the program: each keystroke of a macro is posted as an event
// that, when its turn comes, sends the key press and release to the widget that then has
// the focus in this program (so an Enter that moves the focus moves the later keys too).
// Nothing is sent to other programs.
#pragma once

#include <QObject>

#include "platform/keys.h"

class QtKeys final : public QObject, public KeySender {
public:
    QtKeys();
    ~QtKeys() override;
    void SendKeys(const Text& stored) override;
    bool Busy() const override { return pending_ > 0; }

protected:
    bool event(QEvent* e) override;

private:
    int pending_ = 0;
};
