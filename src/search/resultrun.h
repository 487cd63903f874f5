// One run of a search or list command, from its start to its end, and the sending of its
// results to the report destination (gReportDest) through a ResultSink.
//
// A command makes a ResultRun when its run starts, shows its gauge, and then:
//   - calls Prepare where the command prepares its destination (a false answer ends the
//     run: the command returns);
//   - calls Send for each entry to output while it answers true;
//   - calls Close after the scan (or CloseEmpty after its own no-match message, for the
//     commands that prepare before they know whether anything matches);
//   - or, when nothing matched and nothing was prepared, calls End before its message.
// The run's order says when the main window is disabled and when the scan's look (gauge,
// disabled window, hourglass) goes:
//   - RunOrder::Search, the field search: the hourglass goes on and the window is
//     disabled when the run starts; the destination closes (count message, totals, grid)
//     while the gauge is still up, and End enables the window after it;
//   - RunOrder::List, the list commands, Global Search and Find Deleted: the hourglass
//     goes on and the window is disabled only once the destination is prepared, so its
//     title and file-name prompts stand over a live window; Close enables the window,
//     closes the gauge and turns the hourglass off before the destination closes.
// End (also run by the destructor, so every return path gets it) leaves the main window
// enabled, the gauge closed and the hourglass off. It keeps the held key index
// (mSearchIndex) only when a result is shown in the main window; after a run that
// prepared another destination it also clears the starting and ending points when an
// index was still held, and erases the screen.
//
// Destination 0, the main window, takes only the first entry: it becomes the current
// entry on screen and the navigation mode becomes the command's, for Next and Previous.
// The quick view takes at most QuickViewRowLimit() entries; the held index is closed
// before its grid opens, so the points stay in force after it. A destination without a
// sink ends the run as a cancelled file-name prompt does. A sink step that fails with an
// exception (no message of its own) shows "Printer Error." and ends the run.
#pragma once

#include <cstdint>
#include <memory>

#include "entry/entryview.h"
#include "search/resultsink.h"

// The quick view's row limit: the catalog's QVMaxLines held to 1..2000.
int QuickViewRowLimit();

// The main window's destination: shows the first entry sent, sets navMode, takes no more.
std::unique_ptr<ResultSink> MakeMainWindowSink(EntryView& view, int navMode);

enum class RunOrder { Search, List };

class ResultRun {
public:
    // navMode: the mode a result shown in the main window sets (2 to 7).
    ResultRun(EntryView& view, int navMode, RunOrder order);
    ~ResultRun();
    ResultRun(const ResultRun&) = delete;
    ResultRun& operator=(const ResultRun&) = delete;

    bool ToMainWindow() const { return dest_ == kDestMainWindow; }
    // Prepares the destination; false when the run is over (cancelled, failed, no sink).
    bool Prepare();
    // Sends one entry; false when the scan is to end (the main window has its entry, the
    // destination is full or failed).
    bool Send(int32_t number, const Entry& entry);
    // After the scan: closes the destination (nothing when it was not prepared or failed).
    void Close();
    // After the command's no-match message: the empty end of a prepared destination.
    void CloseEmpty();
    // Ends the run (once; later calls do nothing).
    void End();
    // Entries sent so far.
    int32_t Count() const { return count_; }
    // For a command that changes nothing when its destination is not prepared (a cancelled
    // file-name prompt, a failed list header): End then leaves the screen, the mode and
    // the held index as they were.
    void KeepAllWhenUnprepared() { keepAllUnprepared_ = true; }

private:
    template <class Step>
    bool Guarded(Step step);
    void CloseDestination(bool empty);
    // The scan is over: window enabled, gauge closed, hourglass off.
    void ClearScanLook();

    EntryView& view_;
    int dest_;
    int navMode_;
    RunOrder order_;
    std::unique_ptr<ResultSink> sink_;
    int32_t count_ = 0;
    bool prepareTried_ = false;
    bool keepAllUnprepared_ = false;
    bool prepared_ = false;
    bool failed_ = false;
    bool closed_ = false;
    bool ended_ = false;
};
