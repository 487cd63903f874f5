// The hourglass on Qt: the application's override cursor.
#pragma once

#include "platform/hourglass.h"

class QtHourglass final : public HourglassSeam {
public:
    void SetBusy(bool busy) override;

private:
    bool busy_ = false;
};
