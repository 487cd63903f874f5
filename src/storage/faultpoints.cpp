/*
 * Keeps the test fault state in file-scope variables: a check counter, one armed check with its
 * action and errno, an open failure armed by file name, a per-feature errno and an optional file
 * watch. Storage code calls FaultCheck, FaultCheckWrite and OpenFaultCheck before acting, and
 * tests arm faults, then reset them with DisarmFaults.
 */
#include "storage/faultpoints.h"

#include <unistd.h>

#include <utility>

#include "storage/fileio.h"
#include "storage/text1252.h"

namespace {

// Counts the checks made since the last ArmFault or DisarmFaults; the armed fault fires when this
// count equals gArmedAt.
long gPassed = 0;
long gArmedAt = 0;  // 0: nothing armed
FaultAction gAction = FaultAction::Fail;
int gErr = ENOSPC;
std::string gOpenFaultName;  // upper case; "" when no open fault is armed
int gOpenFaultErr = 0;
std::function<void(FileEvent, const std::string&)> gFileWatch;
int gMissingFeatureErr[2] = {};  // by FsFeature; 0 when the feature is there
bool gRecording = false;
std::string gRecorded;  // a letter per check while gRecording

char FaultOpLetter(FaultOp op) {
    switch (op) {
        case FaultOp::Write: return 'W';
        case FaultOp::Sync: return 'S';
        case FaultOp::Rename: return 'R';
        case FaultOp::Remove: return 'D';
    }
    return '?';
}

}  // namespace

int FaultCheck(FaultOp op) {
    ++gPassed;
    if (gRecording) gRecorded += FaultOpLetter(op);
    if (gArmedAt == 0 || gPassed != gArmedAt) return 0;
    // _exit ends the process without running destructors or flushing stdio buffers, as a crash
    // would.
    if (gAction == FaultAction::Kill) ::_exit(70);
    // Disarms before answering, so one arm makes exactly one operation fail.
    gArmedAt = 0;
    return gErr;
}

int FaultCheckWrite(size_t n, size_t& put, const std::string& path) {
    if (gFileWatch) gFileWatch(FileEvent::Write, path);
    const bool shortWrite = gAction == FaultAction::ShortWrite;
    const int err = FaultCheck(FaultOp::Write);
    // A short write of 10 bytes puts 5 before failing; any other failure puts none.
    put = err == 0 ? n : shortWrite ? n / 2 : 0;
    return err;
}

void ArmFault(long k, FaultAction action, int err) {
    gPassed = 0;
    // A k below 1 is taken as 1, the very next check.
    gArmedAt = k < 1 ? 1 : k;
    gAction = action;
    gErr = err;
}

void ArmOpenFault(const std::string& fileName, int err) {
    gOpenFaultName = UpperCase1252(fileName);
    gOpenFaultErr = err;
}

int OpenFaultCheck(const std::string& path) {
    if (gFileWatch) gFileWatch(FileEvent::Open, path);
    if (gOpenFaultName.empty() || UpperCase1252(FileNamePart(path)) != gOpenFaultName) return 0;
    return gOpenFaultErr;
}

void WatchFiles(std::function<void(FileEvent event, const std::string& path)> watch) { gFileWatch = std::move(watch); }

void ArmMissingFeature(FsFeature feature, int err) { gMissingFeatureErr[static_cast<int>(feature)] = err; }

int MissingFeatureCheck(FsFeature feature) { return gMissingFeatureErr[static_cast<int>(feature)]; }

// gAction and gErr keep their values but go unused while nothing is armed; recording stays on or
// off as it was.
void DisarmFaults() {
    gPassed = 0;
    gArmedAt = 0;
    gOpenFaultName.clear();
    gFileWatch = nullptr;
    for (int& err : gMissingFeatureErr) err = 0;
}

long FaultChecksPassed() { return gPassed; }

void RecordFaultOps(bool on) {
    gRecording = on;
    gRecorded.clear();
}

std::string RecordedFaultOps() { return gRecorded; }
