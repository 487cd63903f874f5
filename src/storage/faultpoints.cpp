#include "storage/faultpoints.h"

#include <unistd.h>

namespace {

long gPassed = 0;
long gArmedAt = 0;  // 0: nothing armed
FaultAction gAction = FaultAction::Fail;
int gErr = ENOSPC;

}  // namespace

int FaultCheck(FaultOp) {
    ++gPassed;
    if (gArmedAt == 0 || gPassed != gArmedAt) return 0;
    if (gAction == FaultAction::Kill) ::_exit(70);
    gArmedAt = 0;
    return gErr;
}

int FaultCheckWrite(size_t n, size_t& put) {
    const bool shortWrite = gAction == FaultAction::ShortWrite;
    const int err = FaultCheck(FaultOp::Write);
    put = err == 0 ? n : shortWrite ? n / 2 : 0;
    return err;
}

void ArmFault(long k, FaultAction action, int err) {
    gPassed = 0;
    gArmedAt = k < 1 ? 1 : k;
    gAction = action;
    gErr = err;
}

void DisarmFaults() {
    gPassed = 0;
    gArmedAt = 0;
}

long FaultChecksPassed() { return gPassed; }
