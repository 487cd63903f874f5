// What surrounds the entry lines of a printed list: the title block, the running totals
// of the sum fields with their printed block and message, and the main window's print
// commands (Print Current Entry, Eject Page, Totals) and the printer font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "storage/globals.h"

// All 21 totals become 0.
void InitTotals();
// True when some field of the catalog is a sum field.
bool AnySumField();
// The title block of a printed list (not with labels). failed becomes true when printing
// failed: the first failure ends the block and is told once ("Printer error. Please try
// again.").
void PrintListHeader(bool& failed);
// The totals block after a printed or ASCII list of count entries (not with labels), to
// the current destination. False when output failed.
bool PrintTotals(int32_t count);
// The lines of that block (none with labels).
int TotalsBlockLines();
// Tells the printer of the widest line of the printed list that begins: that of its pages
// and of its totals block as the totals stand (with a count as high as the catalog's
// entries). The title line and the totals block widen it as they come, should they be
// wider (the width never shrinks within a list).
void BeginListColumns();
// Ends the print document; false, after "Printer Error.", when the printer failed to.
bool EndPrint();
// Adds the totals of the sum fields to the message and shows it.
void DisplayTotals(Text& message);
// The totals of the sum fields as the message shows them (lines ended by CR).
Text TotalsMessage(const Text& message);

// Gives the printer the chosen font for what it prints next (nothing when none is
// chosen). False on a failure.
bool ApplyPrinterFont();
// The font dialog, then the chosen font applies at once; a cancelled dialog changes nothing.
void ChoosePrinterFont();

// Print Current Entry: the current entry to the printer, continuing the page (nothing,
// after the message, when the catalog has no report layout selected).
void PrintCurrentEntry();
// Eject Page: ends the print document.
void EjectPage();
// The Totals command: every entry of the catalog (deleted ones too) summed with the
// gauge; answers false when cancelled (nothing shown). enableWindow(false) disables the
// main window for the run, enableWindow(true) enables it again before the message.
bool TotalEntries(const std::function<void(bool)>& enableWindow);
