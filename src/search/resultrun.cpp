#include "search/resultrun.h"

#include <algorithm>
#include <exception>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "platform/hourglass.h"
#include "platform/messages.h"

namespace {

class MainWindowSink final : public ResultSink {
public:
    MainWindowSink(EntryView& view, int navMode) : view_(view), navMode_(navMode) {}
    bool Prepare() override { return true; }
    bool Output(int32_t number, const Entry& entry) override {
        gCurrentEntry = number;
        gEntry = entry;
        DisplayEntry(view_, gEntry);
        view_.SetPanel(kPanelEntry, EntryPanelText(number));
        gNavMode = navMode_;
        view_.SetPanel(kPanelSearchMode, NavModeText(navMode_));
        shown_ = true;
        return true;
    }
    bool Full() const override { return shown_; }
    void Close(int32_t) override {}
    void CloseEmpty() override {}

private:
    EntryView& view_;
    int navMode_;
    bool shown_ = false;
};

}  // namespace

int QuickViewRowLimit() { return std::clamp<int>(gSettings.QVMaxLines, 1, 2000); }

std::unique_ptr<ResultSink> MakeMainWindowSink(EntryView& view, int navMode) {
    return std::make_unique<MainWindowSink>(view, navMode);
}

ResultRun::ResultRun(EntryView& view, int navMode, RunOrder order)
    : view_(view), dest_(gReportDest), navMode_(navMode), order_(order) {
    gTotals.fill(SumTotal{});
    if (order_ == RunOrder::Search) {
        HourglassOn();
        view_.SetWindowEnabled(false);
    }
    sink_ = ToMainWindow() ? MakeMainWindowSink(view_, navMode_) : MakeResultSink(dest_);
}

ResultRun::~ResultRun() { End(); }

template <class Step>
bool ResultRun::Guarded(Step step) {
    try {
        if (step()) return true;
    } catch (const std::exception&) {
        // A failure that no message has told the user about yet.
        MsgBox("Printer Error.");
    }
    failed_ = true;
    return false;
}

bool ResultRun::Prepare() {
    if (!ToMainWindow()) prepareTried_ = true;
    if (prepared_ || failed_) return prepared_ && !failed_;
    if (!sink_) {
        failed_ = true;
        return false;
    }
    // The destination may ask for a title or a file name: the user answers with the
    // ordinary pointer, and the hourglass comes back for the scan.
    HourglassOff();
    prepared_ = Guarded([&] { return sink_->Prepare(); });
    if (prepared_) {
        HourglassOn();
        view_.SetWindowEnabled(false);
    }
    DoEvents();
    return prepared_;
}

bool ResultRun::Send(int32_t number, const Entry& entry) {
    if (!prepared_ || failed_ || closed_) return false;
    if (!Guarded([&] { return sink_->Output(number, entry); })) return false;
    ++count_;
    if (dest_ == kDestQuickView && count_ >= QuickViewRowLimit()) return false;
    return !sink_->Full();
}

void ResultRun::Close() { CloseDestination(false); }

void ResultRun::CloseEmpty() { CloseDestination(true); }

void ResultRun::CloseDestination(bool empty) {
    if (!prepared_ || failed_ || closed_) return;
    closed_ = true;
    // The grid is shown after the index is let go, so the points stay for the next run.
    if (dest_ == kDestQuickView) CloseHeldIndex();
    // The scan is over: the count message or the grid meets the ordinary pointer, and
    // after a list also a live main window without the gauge.
    if (order_ == RunOrder::List)
        ClearScanLook();
    else
        HourglassOff();
    Guarded([&] {
        if (empty)
            sink_->CloseEmpty();
        else
            sink_->Close(count_);
        return true;
    });
}

void ResultRun::ClearScanLook() {
    view_.SetWindowEnabled(true);
    CloseGauge();
    HourglassOff();
}

void ResultRun::End() {
    if (ended_) return;
    ended_ = true;
    sink_.reset();
    const bool untouched = keepAllUnprepared_ && prepareTried_ && !prepared_;
    if (untouched) {
        // Nothing of the screen, the mode or the held index has changed.
    } else if (prepareTried_) {
        if (mSearchIndex > -1) {
            CloseHeldIndex();
            gStartPointCount = 0;
            gEndPointCount = 0;
        }
    } else if (!(ToMainWindow() && count_ > 0)) {
        CloseHeldIndex();
    }
    ClearScanLook();
    if (prepareTried_ && !untouched) EraseScreen(view_);
}
