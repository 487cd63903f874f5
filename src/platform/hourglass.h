// The hourglass seam: the busy mouse pointer shown around long work.
#pragma once

class HourglassSeam {
public:
    virtual ~HourglassSeam() = default;
    // true: the busy pointer; false: the ordinary arrow. Not counted: one false ends
    // any number of trues.
    virtual void SetBusy(bool busy) = 0;
};

HourglassSeam& Hourglass();
// Installs a seam (not owned); nullptr goes back to one that does nothing.
void InstallHourglass(HourglassSeam* seam);

// The screen's pointer becomes the hourglass.
void HourglassOn();
// The pointer becomes the default arrow.
void HourglassOff();
