// The progress gauge of long loops: a loop calls ShowGauge with its record count, then
// GaugeStep once per record (it answers whether Cancel was pressed) and CloseGauge at
// the end. The window appears only for runs of 150 records or more; the gauge pumps the
// event queue once per step of about a hundredth of the run.
#pragma once

#include <string>

// Records per gauge step: the whole number nearest to records / 100, a half going to
// the even neighbour.
int GaugeStepFor(double records);
// The bar's last value for a run: records / step, rounded the same way.
int GaugeRangeFor(double records, int step);

void ShowGauge(double records, const std::string& message, bool cancellable);
// True when Cancel was pressed (always false while no window is shown).
bool GaugeStep();
// For a run whose work reports how far it is (work done in other threads, or in parts
// that take a while each): takes the steps up to done records that are not taken yet, then
// lets events run once, so that the window and its Cancel stay live while the count does
// not move. True when Cancel was pressed (always false while no window is shown).
bool GaugeStepTo(double done);
// True when the next GaugeStep lets events run (a loop that defers its writes puts them on
// disk first, so that whatever happens during the pump finds them done).
bool GaugeStepPumps();
void CloseGauge();
