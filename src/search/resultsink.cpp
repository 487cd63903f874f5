/*
 * Builds the sink for a destination from its registered maker; an out-of-range number or an empty
 * slot yields nullptr.
 */
#include "search/resultsink.h"

std::array<ResultSinkMaker, 5> gResultSinkMakers;

std::unique_ptr<ResultSink> MakeResultSink(int dest) {
    if (dest < 0 || dest >= static_cast<int>(gResultSinkMakers.size())) return nullptr;
    const ResultSinkMaker& make = gResultSinkMakers[static_cast<size_t>(dest)];
    return make ? make() : nullptr;
}
