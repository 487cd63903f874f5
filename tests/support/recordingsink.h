// A result destination for tests: records what a search or list run sends it and answers
// from a script. InstallRecordingSink puts it in gResultSinkMakers for one destination;
// every sink it makes writes into the same SinkRecord, which outlives the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/resultsink.h"

struct SinkRecord {
    // Script.
    bool prepareAnswer = true;    // false: a cancelled prompt or failed header
    int failOutputAt = 0;         // the k-th Output (1-based) answers false; 0 = never
    int throwOutputAt = 0;        // the k-th Output throws (a failure with no message)
    int fullAfter = 0;            // Full() once this many entries were output; 0 = never
    // Called with "prepare", "close" or "close empty" as the run reaches that step, to look
    // at the screen, the gauge and the pointer there.
    std::function<void(const std::string& step)> onStep;

    // What the run did.
    int made = 0;
    int prepared = 0;
    std::vector<int32_t> numbers;      // entries output, in order
    std::vector<std::string> firsts;   // field 0 of each, trailing blanks removed
    int closed = 0;
    int32_t closedCount = -1;
    int closedEmpty = 0;
    // Whether a key index was held (mSearchIndex > -1) when Close or CloseEmpty ran.
    bool indexHeldAtClose = false;
};

// Makes destination dest a recording sink; answers the record the run will fill.
std::shared_ptr<SinkRecord> InstallRecordingSink(int dest);
// Empties every destination's maker.
void ClearResultSinks();
