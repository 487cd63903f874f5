/*
 * A loop's progress lives in shared globals. ShowGauge sets the step and resets the count,
 * GaugeStep and GaugeStepTo advance it, and CloseGauge clears the shown flag.
 */
#include "dialogs/gauge.h"

#include <cmath>

#include "platform/messages.h"
#include "platform/progress.h"
#include "storage/globals.h"

namespace {

// Round half to even (the default rounding mode of the floating-point unit).
int NearestEven(double v) {
    // Clamps to the int range. NaN fails both comparisons and gives the maximum.
    if (!(v < 2147483647.0)) return 2147483647;
    if (!(v > -2147483647.0)) return -2147483647;
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// 250 records gives 2.5, which rounds to 2, so the range is 125. 149 records gives 1, and no
// window opens.
int GaugeStepFor(double records) { return NearestEven(records / 100.0); }

int GaugeRangeFor(double records, int step) { return step > 0 ? NearestEven(records / step) : 0; }

void ShowGauge(double records, const std::string& message, bool cancellable) {
    gGaugeCancel = false;
    gGaugeStep = GaugeStepFor(records);
    // A step above 1 means 150 records or more, since 150 / 100 = 1.5 rounds to 2.
    if (gGaugeStep > 1) {
        Progress().Open(GaugeRangeFor(records, gGaugeStep), message, cancellable);
        gGaugeShown = true;
        gGaugeCount = 0;
    } else {
        gGaugeShown = false;
    }
    DoEvents();
}

bool GaugeStep() {
    if (!gGaugeShown) return false;
    ++gGaugeCount;
    // Events run and the bar moves only once every step records; with a step of 2, every second
    // record.
    if (gGaugeCount % gGaugeStep == 0) {
        DoEvents();
        Progress().SetValue(gGaugeCount / gGaugeStep);
    }
    return gGaugeCancel;
}

bool GaugeStepTo(double done) {
    if (!gGaugeShown) return false;
    while (gGaugeCount < done && !gGaugeCancel) GaugeStep();
    if (!gGaugeCancel) DoEvents();
    return gGaugeCancel;
}

bool GaugeStepPumps() { return gGaugeShown && gGaugeStep > 0 && (gGaugeCount + 1) % gGaugeStep == 0; }

void CloseGauge() {
    if (gGaugeShown) Progress().Close();
    gGaugeShown = false;
}
