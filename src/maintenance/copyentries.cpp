#include "maintenance/copyentries.h"

#include <dirent.h>

#include <algorithm>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "entry/opencatalog.h"
#include "maintenance/catalogrewrite.h"
#include "maintenance/recordrewrite.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/recordscan.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

void ResetCopyMap(CopyRows& rowOfSource) {
    for (int i = 0; i < kFieldCount; ++i) {
        gCopyMap[static_cast<size_t>(i)] = i;
        rowOfSource[static_cast<size_t>(i)] = i;
    }
}

int MapSourceIntoRow(int row, int source, CopyRows& rowOfSource) {
    if (row < 0 || row > kMaxFieldNo || source < 0 || source > kMaxFieldNo) return -1;
    const auto r = static_cast<size_t>(row);
    const auto s = static_cast<size_t>(source);
    if (gCopyMap[r] == source) return -1;
    const int other = rowOfSource[s];
    const int old = gCopyMap[r];
    gCopyMap[r] = source;
    gCopyMap[static_cast<size_t>(other)] = old;
    rowOfSource[s] = row;
    rowOfSource[static_cast<size_t>(old)] = other;
    return other;
}

bool CopyRowTooShort(int row, const CatalogHeader& source, const CatalogHeader& dest) {
    if (row < 0 || row > kMaxFieldNo) return false;
    const int s = std::clamp(gCopyMap[static_cast<size_t>(row)], 0, kMaxFieldNo);
    return dest.FieldLength[static_cast<size_t>(row)] < source.FieldLength[static_cast<size_t>(s)];
}

void LoadCopyLayout(const Text& name, FieldDefs& defs, CatalogHeader& header) {
    defs = FieldDefs{};
    header = CatalogHeader{};
    if (IsValidCatalogName(name) && FileExists(CatalogFilePath(gCatalogDir, name, ".SET")))
        LoadCatalogDefinition(gCatalogDir, name, defs, header);
}

bool CopyCatalogsUsable() {
    if (!CatalogUsable(gCatalogDir, gCopySource)) return false;
    return UpperCase1252(gCopyDest) == UpperCase1252(gCopySource) || CatalogUsable(gCatalogDir, gCopyDest);
}

std::vector<Text> CatalogNamesIn(const std::string& dir) {
    std::vector<Text> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string file = e->d_name;
        if (file.size() < 5 || UpperCase1252(file.substr(file.size() - 4)) != ".DAT") continue;
        const Text name = UpperCase1252(file.substr(0, file.size() - 4));
        if (IsValidCatalogName(name) && FileExists(JoinPath(dir, file))) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

namespace {

// One catalog of the copy: its layout and the file number its entries are read or
// written through.
struct CopySide {
    Text name;
    FieldDefs defs{};
    CatalogHeader header{};
    int fileNo = 0;
    bool ownFile = false;  // opened here, closed at the end
};

bool OpenSide(CopySide& side, const Text& name, const CopySide* other) {
    side.name = name;
    // The open catalog is read and written through its own file number and header, so
    // that the raised count is the one the program keeps and writes at close.
    if (gDataFile > 0 && IsCurrentCatalog(gCatalogDir, name)) {
        side.defs = gFieldDefs;
        side.header = gHeader;
        side.fileNo = gDataFile;
        return true;
    }
    // A copy into itself goes through one file number.
    if (other && UpperCase1252(other->name) == UpperCase1252(name)) {
        side.defs = other->defs;
        side.header = other->header;
        side.fileNo = other->fileNo;
        return true;
    }
    side.fileNo = OpenCatalogAside(gCatalogDir, name, side.defs, side.header);
    side.ownFile = side.fileNo > 0;
    return side.fileNo > 0;
}

void ReleaseSide(const CopySide& side) {
    if (side.ownFile) CloseFile(side.fileNo);
}

// Writes the destination's new data file into temp: its bytes as they are, the copies
// after its last entry and the raised count in its header. Answers false when cancelled
// (up to the moment the file is complete) or when a read or write failed (told to the user).
bool WriteDataWithCopies(const CopySide& src, const CopySide& dst, const std::string& temp) {
    if (!CopyFileBytes(FilePath(dst.fileNo), temp)) return false;
    const int out = OpenDataFile(temp, kModeBinary, 0);
    if (out <= 0) return false;
    const RecordRewriter rewrite(src.header, dst.header, gCopyMap, RecordRewriter::Links::Fresh);
    RecordBlocks in(src.fileNo, src.header, 1, src.header.EntryCount);
    std::vector<char> rec(rewrite.OutLength());
    const int64_t recordLength = dst.header.RecordLength;
    const int64_t base = dst.header.EntryCount;
    bool ok = true;
    bool cancelled = false;
    int32_t number = 0;
    FileBeginBatch(out);
    for (int32_t n = 1; n <= src.header.EntryCount; ++n) {
        if (GaugeStep()) {
            cancelled = true;
            break;
        }
        const char* old = in.Next(number);
        if (!old) {
            ok = false;
            break;
        }
        rewrite.Rewrite(old, rec.data());
        if (!FileWrite(out, (base + n) * recordLength, rec.data(), rec.size())) {
            ok = false;
            break;
        }
    }
    ok = FileEndBatch(out) && ok && !cancelled;
    CatalogHeader raised = dst.header;
    raised.EntryCount = dst.header.EntryCount + src.header.EntryCount;
    ok = ok && WriteHeader(out, raised);
    // On its way to the disk while the indexes are built.
    if (ok) FileStartWriteback(out);
    ok = CloseFile(out) && ok;
    // A Cancel pressed while the last copies and the count were written is answered before
    // the gauge of the copying closes.
    return ok && !GaugeStepTo(src.header.EntryCount);
}

}  // namespace

bool CopyEntries(EntryView& view, const std::function<void(bool)>& setWindowEnabled, int32_t* copied) {
    if (copied) *copied = 0;
    if (IsReadOnlyUse()) return false;
    auto enable = [&](bool on) {
        if (setWindowEnabled) setWindowEnabled(on);
    };
    HourglassOn();
    CopySide src, dst;
    if (!CopyCatalogsUsable() || !OpenSide(src, gCopySource, nullptr) || !OpenSide(dst, gCopyDest, &src)) {
        ReleaseSide(src);
        HourglassOff();
        return false;
    }
    auto release = [&] {
        ReleaseSide(src);
        if (dst.fileNo != src.fileNo) ReleaseSide(dst);
    };
    const int32_t count = src.header.EntryCount;
    if (static_cast<int64_t>(dst.header.EntryCount) + count > kMaxEntryNumber) {
        release();
        HourglassOff();
        MsgBox("The catalog cannot hold more entries.");
        return false;
    }

    // A key index held by a search lets go of its file (the screen is erased afterwards).
    CloseHeldIndex();
    const bool open = dst.fileNo == gDataFile;
    const std::string set = ResolvePath(CatalogFilePath(gCatalogDir, dst.name, ".SET"));
    const bool unsort = count > 0 && (open ? gSettings.Sorted != 0 : StoredAsSorted(set));
    double gaugeRun = count;  // the records of the gauge shown
    ShowGauge(gaugeRun, "Copying Entries....", true);
    enable(false);
    // The destination's new files (its data file with the copies and the raised count, its
    // key indexes, and its definition file marked unsorted when it was sorted) are written
    // beside the old ones and put in place together, each followed by a look at the gauge.
    // Until then Cancel leaves every file of the destination as it was.
    bool ok = true;
    {
        PendingReplace files;
        if (count > 0) {
            const std::string datTemp = files.Add(FilePath(dst.fileNo));
            ok = !datTemp.empty() && WriteDataWithCopies(src, dst, datTemp);
            CatalogHeader raised = dst.header;
            raised.EntryCount += count;
            const std::vector<int> keys = KeyFieldsOf(dst.defs);
            if (ok && !keys.empty()) {
                // The indexes have a gauge of their own, over the entries they hold.
                CloseGauge();
                gaugeRun = raised.EntryCount;
                ShowGauge(gaugeRun, "Building Indexes....", true);
                ok = WriteNewIndexes(files, gCatalogDir, dst.name, keys, datTemp, raised, dst.header.EntryCount,
                                     [](int32_t done) { return !GaugeStepTo(done); });
            }
        }
        if (ok && unsort) {
            const std::string setTemp = files.Add(set);
            ok = !setTemp.empty() && CopyFileBytes(set, setTemp) && WriteUnsortedAt(setTemp);
        }
        // The last moment for Cancel: the files are put in place next.
        if (ok && GaugeStepTo(gaugeRun)) ok = false;
        CloseGauge();
        release();
        if (ok && count > 0) {
            // The open catalog's data file number lets go of the old file; the catalog is
            // opened again below.
            if (open) {
                CloseFile(gDataFile);
                gDataFile = 0;
            }
            ok = files.Commit();
        }
    }
    // The open catalog, let go of above, is open again, or no catalog is open.
    if (open && gDataFile <= 0) ReopenOpenCatalog(view);
    if (ok && open && unsort && gDataFile > 0) {
        gSettings.Sorted = 0;
        view.SetPanel(kPanelSorted, "UNSORTED");
    }
    if (!ok) HourglassOff();
    enable(true);
    if (copied && ok) *copied = count;
    if (ok) {
        HourglassOff();
        MsgBox(std::to_string(count) + " entries were copied from " + src.name + " to " + dst.name + ".");
    }
    EraseScreen(view);
    return ok;
}
