// The printer and ASCII file destinations of search and list results, and a driver that
// sends a sequence of entries through a destination the way the list commands do.
#pragma once

#include <cstdint>
#include <functional>

#include "search/resultsink.h"
#include "storage/globals.h"

// The name given at the last ASCII file prompt (without directory and extension).
extern Text mAsciiFileName;

// Register the makers of destinations 1 (printer) and 3 (ASCII file).
void RegisterPrinterSink();
void RegisterAsciiSink();

// Gives the next entry to list: false when there is none.
using EntrySource = std::function<bool(int32_t& number, Entry& entry)>;
// Prepares the destination, outputs every entry of the source and closes it. Answers
// the count output, or -1 when the run ended early (cancelled prompt, failed header,
// failed output).
int32_t RunList(ResultSink& sink, const EntrySource& next);
