/*
 * Keeps the installed hourglass seam, whose default ignores every busy change. HourglassOn and
 * HourglassOff pass true and false to whichever seam is current at the time of the call.
 */
#include "platform/hourglass.h"

namespace {

class NoHourglass final : public HourglassSeam {
public:
    void SetBusy(bool) override {}
};

NoHourglass gNoHourglass;
HourglassSeam* gHourglass = &gNoHourglass;

}  // namespace

HourglassSeam& Hourglass() { return *gHourglass; }

void InstallHourglass(HourglassSeam* seam) { gHourglass = seam ? seam : &gNoHourglass; }

void HourglassOn() { gHourglass->SetBusy(true); }

void HourglassOff() { gHourglass->SetBusy(false); }
