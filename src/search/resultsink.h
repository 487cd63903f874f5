// Where the entries of a search or list go. Every search and list command sends its
// results through one ResultSink, made for the report destination (gReportDest):
// 0 main window and 2 quick view (src/search), 1 printer and 3 ASCII file (src/reports),
// 4 dBase III file (src/dbase). Each subsystem registers the maker of its own sink, so the
// search frame knows none of them by name; only the main window's sink, which shows the
// entry on the running command's screen in its navigation mode, is made by the frame
// itself (search/resultrun.h), and its slot stays empty.
//
// A run calls Prepare once (before or after its first-match scan, as the command says),
// then Output for each entry while Full() is false, then exactly one of Close (the scan
// ended, count entries were output) or CloseEmpty (Global Search and Find Deleted found
// nothing after preparing). When Prepare or Output answers false the run ends at once
// and neither Close nor CloseEmpty is called; the sink has already told the user and
// released what it opened (a new file is discarded).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "storage/globals.h"

class ResultSink {
public:
    virtual ~ResultSink() = default;
    // Before the scan: file-name prompt, list header, new file. False ends the run
    // without output (a cancelled prompt, a failed header or open).
    virtual bool Prepare() = 0;
    // One entry output. False ends the run at once: no totals, no count message.
    virtual bool Output(int32_t number, const Entry& entry) = 0;
    // True when the sink takes no more entries (the quick view at its row limit).
    virtual bool Full() const { return false; }
    // After the scan: totals, closing the output, the count message.
    virtual void Close(int32_t count) = 0;
    // The end of a run that prepared the destination and found nothing (after the
    // command's own no-match message): printed totals and a count of 0, a discarded file.
    virtual void CloseEmpty() = 0;
};

using ResultSinkMaker = std::function<std::unique_ptr<ResultSink>()>;

// Makers by report destination (0 to 4); an empty maker means the destination has no
// sink yet, and a run to it ends as after a cancelled file-name prompt.
extern std::array<ResultSinkMaker, 5> gResultSinkMakers;

// The sink for gReportDest, or nullptr when that destination has none.
std::unique_ptr<ResultSink> MakeResultSink(int dest);
