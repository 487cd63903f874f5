#include <gtest/gtest.h>

#include "dialogs/gauge.h"
#include "platform/scripted_progress.h"
#include "support/testkit.h"

namespace {

class Gauge : public ZelTest {
protected:
    ScriptedProgress progress;
};

}  // namespace

TEST_F(Gauge, StepAndBarFollowTheRecordCount) {
    struct Case {
        double records;
        int step;
        bool shown;
        int maximum;
    } cases[] = {
        {0, 0, false, 0},      {149, 1, false, 0},    {150, 2, true, 75},   {250, 2, true, 125},  // 2.5 -> 2
        {350, 4, true, 88},    {1000, 10, true, 100}, {1050, 10, true, 105}, {1150, 12, true, 96},
    };
    for (const Case& c : cases) {
        progress.opened = 0;
        ShowGauge(c.records, "Working", true);
        EXPECT_EQ(gGaugeStep, c.step) << c.records;
        EXPECT_EQ(gGaugeShown, c.shown) << c.records;
        EXPECT_EQ(progress.opened, c.shown ? 1 : 0) << c.records;
        if (c.shown) {
            EXPECT_EQ(progress.maximum, c.maximum) << c.records;
        }
        CloseGauge();
    }
}

TEST_F(Gauge, WithoutAWindowStepsAnswerFalseAndPumpNothing) {
    ShowGauge(149, "Short run", true);
    const int pumpsAfterShow = msgs.pumps;
    gGaugeCancel = true;  // no window, so nothing can have pressed Cancel
    for (int i = 0; i < 149; ++i) EXPECT_FALSE(GaugeStep());
    EXPECT_EQ(msgs.pumps, pumpsAfterShow);
    CloseGauge();
    EXPECT_EQ(progress.closed, 0);
}

TEST_F(Gauge, PumpsAndMovesTheBarOncePerStep) {
    ShowGauge(1000, "Sorting", true);
    EXPECT_EQ(msgs.pumps, 1);
    EXPECT_EQ(progress.message, "Sorting");
    for (int i = 0; i < 1000; ++i) GaugeStep();
    EXPECT_EQ(msgs.pumps, 101);
    ASSERT_EQ(progress.values.size(), 100u);
    EXPECT_EQ(progress.values.front(), 1);
    EXPECT_EQ(progress.values.back(), 100);
    CloseGauge();
    EXPECT_EQ(progress.closed, 1);
    EXPECT_FALSE(progress.open);
}

TEST_F(Gauge, TheStepsThatPumpAreKnownBeforehand) {
    for (double records : {100.0, 350.0}) {
        ShowGauge(records, "Replacing", true);
        for (int i = 0; i < static_cast<int>(records); ++i) {
            const bool pumps = GaugeStepPumps();
            const int before = msgs.pumps;
            GaugeStep();
            ASSERT_EQ(pumps, msgs.pumps > before) << records << " step " << i;
        }
        CloseGauge();
    }
}

TEST_F(Gauge, CancelPressedDuringAPumpIsAnsweredByTheNextStep) {
    ShowGauge(300, "Copying", true);
    EXPECT_TRUE(progress.cancellable);
    msgs.OnPump([] { gGaugeCancel = true; });  // Cancel pressed while the events run
    int steps = 0;
    while (steps <= 10 && !GaugeStep()) ++steps;  // bounded: a gauge that never answers fails here
    EXPECT_EQ(steps, 2);  // the third step pumps (step 3) and answers True
    EXPECT_TRUE(progress.open);  // the window stays until the loop closes it
    CloseGauge();
    EXPECT_FALSE(progress.open);
}

// Work that reports how far it is: the bar follows it forward only, every report lets
// events run, and Cancel pressed meanwhile is answered.
TEST_F(Gauge, StepsToTheCountReportedAndPumpsAtEachReport) {
    ShowGauge(1000, "Building", true);
    msgs.Clear();
    EXPECT_FALSE(GaugeStepTo(505));
    EXPECT_EQ(progress.values.back(), 50);
    EXPECT_EQ(msgs.pumps, 51);  // 50 steps, then the report's own
    EXPECT_FALSE(GaugeStepTo(300));  // no step back; the events still run
    EXPECT_EQ(progress.values.back(), 50);
    EXPECT_EQ(msgs.pumps, 52);
    msgs.OnPump([&] {
        if (progress.values.back() == 70) gGaugeCancel = true;
    });
    EXPECT_TRUE(GaugeStepTo(1000));
    EXPECT_LT(progress.values.back(), 80);  // no steps once Cancel was seen
    CloseGauge();

    ShowGauge(149, "Short run", true);
    msgs.Clear();
    gGaugeCancel = true;  // no window, so nothing can have pressed Cancel
    EXPECT_FALSE(GaugeStepTo(149));
    EXPECT_EQ(msgs.pumps, 0);
    CloseGauge();
}

TEST_F(Gauge, ARunThatCannotBeCancelledSaysSo) {
    ShowGauge(500, "Purging", false);
    EXPECT_FALSE(progress.cancellable);
    CloseGauge();
}
