/*
 * Each RecordingSink shares one SinkRecord with the caller of InstallRecordingSink: it counts the
 * calls it gets, keeps each output entry's number and first field, and answers Prepare, Output and
 * Full from the record's script. The maker lambda holds the record, so the record lives as long as
 * the maker or the caller's pointer.
 */
#include "recordingsink.h"

#include <stdexcept>

#include "entry/mainstate.h"
#include "storage/text1252.h"

namespace {

class RecordingSink final : public ResultSink {
public:
    explicit RecordingSink(std::shared_ptr<SinkRecord> r) : r_(std::move(r)) { ++r_->made; }
    bool Prepare() override {
        ++r_->prepared;
        Step("prepare");
        return r_->prepareAnswer;
    }
    bool Output(int32_t number, const Entry& entry) override {
        // k is this call's 1-based place among the outputs; refused or thrown calls are not
        // recorded. With failOutputAt 2, the second call answers false and numbers stays at size
        // 1.
        const int k = static_cast<int>(r_->numbers.size()) + 1;
        if (k == r_->throwOutputAt) throw std::runtime_error("output failed");
        if (k == r_->failOutputAt) return false;
        r_->numbers.push_back(number);
        r_->firsts.push_back(RTrim(entry.Field[0]));
        return true;
    }
    bool Full() const override {
        return r_->fullAfter > 0 && static_cast<int>(r_->numbers.size()) >= r_->fullAfter;
    }
    void Close(int32_t count) override {
        ++r_->closed;
        Step("close");
        r_->closedCount = count;
        r_->indexHeldAtClose = mSearchIndex > -1;
    }
    void CloseEmpty() override {
        ++r_->closedEmpty;
        Step("close empty");
        r_->indexHeldAtClose = mSearchIndex > -1;
    }

private:
    void Step(const std::string& step) const {
        if (r_->onStep) r_->onStep(step);
    }
    std::shared_ptr<SinkRecord> r_;
};

}  // namespace

std::shared_ptr<SinkRecord> InstallRecordingSink(int dest) {
    auto record = std::make_shared<SinkRecord>();
    gResultSinkMakers[static_cast<size_t>(dest)] = [record] { return std::make_unique<RecordingSink>(record); };
    return record;
}

void ClearResultSinks() {
    for (auto& m : gResultSinkMakers) m = nullptr;
}
