#include "maintenance/catalogrewrite.h"

#include <unistd.h>

#include "maintenance/recordrewrite.h"
#include "platform/messages.h"
#include "search/recordscan.h"
#include "storage/fileio.h"
#include "storage/ndx.h"

PendingReplace::~PendingReplace() {
    if (!done_) DiscardTemps(swaps_);
}

std::string PendingReplace::Add(const std::string& target) {
    std::string temp = CreateTempBeside(target);
    if (!temp.empty()) swaps_.push_back({temp, target});
    return temp;
}

bool PendingReplace::Commit() {
    done_ = true;
    return ReplaceFilesTogether(swaps_);
}

std::vector<int> KeyFieldsOf(const FieldDefs& defs) {
    std::vector<int> fields;
    for (int f = 0; f <= kMaxFieldNo; ++f)
        if (IsIndexedType(defs[static_cast<size_t>(f)].Type)) fields.push_back(f);
    return fields;
}

namespace {

constexpr const char* kIndexNotWritten = "An index file of the catalog could not be written; the catalog was left as it was.";

// Adding keys one by one to a copy of an old index beats building it anew while the keys
// added are at most this share of those kept (measured on the benchmark catalog).
constexpr int32_t kAddShare = 4;

// Makes temp a copy of the old index file with the keys of entries kept + 1 to the count
// added. Answers true when done. False with nothing told when the old index cannot be
// taken (missing, in use, left with a journal, not holding one key per kept entry): temp
// is then empty again, to be built. False with failed set after telling the user, or
// without a word when progress (asked with the number of keys added so far) answered false.
bool AddToOldIndex(const std::string& oldIndex, const std::string& temp, const std::string& dataPath,
                   const CatalogHeader& header, const IndexBuild& b, int32_t kept,
                   const std::function<bool(size_t added)>& progress, bool& failed) {
    failed = false;
    if (!FileExists(oldIndex) || FileExists(oldIndex + "-journal") || NdxFileInUse(oldIndex)) return false;
    failed = true;
    if (!CopyFileBytes(oldIndex, temp) || !progress(0)) return false;
    const int f = OpenDataFile(dataPath, kModeInput, 0);
    if (f <= 0) return false;
    std::vector<NdxKeyRow> rows;
    RecordBlocks in(f, header, kept + 1, header.EntryCount);
    int32_t number = 0;
    while (const char* rec = in.Next(number))
        rows.push_back(MakeNdxKeyRow(rec + b.offset, static_cast<size_t>(b.length), number));
    const bool read = !in.Failed();
    CloseFile(f);
    if (!read) return false;
    const int rc = AddRowsInto(temp, kept, rows, progress);
    if (rc == kNdxOk) {
        failed = !progress(rows.size());
        return !failed;
    }
    if (rc == kNdxMissing && ::truncate(temp.c_str(), 0) == 0) {
        failed = false;
        return false;
    }
    if (rc != kNdxCancelled) MsgBox(kIndexNotWritten);
    return false;
}

}  // namespace

bool WriteNewIndexes(PendingReplace& files, const std::string& dir, const Text& name, const std::vector<int>& fields,
                     const std::string& dataPath, const CatalogHeader& header, int32_t kept,
                     const std::function<bool(int32_t done)>& progress) {
    if (fields.empty()) return true;
    bool cancelled = false;
    const auto ask = [&](double done) {
        cancelled = cancelled || (progress && !progress(static_cast<int32_t>(done)));
        return !cancelled;
    };
    const auto offsets = FieldOffsets(header);
    const int32_t added = header.EntryCount - kept;
    const bool adding = kept > 0 && added <= kept / kAddShare;
    std::vector<IndexBuild> builds;
    for (size_t j = 0; j < fields.size(); ++j) {
        const auto k = static_cast<size_t>(fields[j]);
        const std::string index = ResolvePath(JoinPath(dir, IndexFileName(fields[j], name)));
        const std::string temp = files.Add(index);
        if (temp.empty()) return false;
        const IndexBuild b{offsets[k], header.FieldLength[k], temp};
        bool failed = false;
        // Adding to the old indexes one after the other takes the count from the kept
        // entries to all of them.
        const auto share = [&](size_t rows) {
            return ask(kept + (static_cast<double>(added) * static_cast<double>(j) + static_cast<double>(rows)) /
                                  static_cast<double>(fields.size()));
        };
        if (adding && AddToOldIndex(index, temp, dataPath, header, b, kept, share, failed)) continue;
        if (failed) return false;
        builds.push_back(b);
    }
    if (builds.empty()) return true;
    if (ask(0) && BuildIndexesFromData(dataPath, header, builds, progress ? std::function<bool(int32_t)>(ask) : nullptr))
        return true;
    if (!cancelled) MsgBox(kIndexNotWritten);
    return false;
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
    int in = OpenDataFile(from, kModeInput, 0);
    if (in <= 0) return false;
    int out = OpenDataFile(to, kModeOutput, 0);
    if (out <= 0) {
        CloseFile(in);
        return false;
    }
    const int64_t length = FileLength(in);
    std::vector<char> block(1 << 20);
    bool ok = length >= 0;
    for (int64_t at = 0; ok && at < length; at += static_cast<int64_t>(block.size())) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(length - at, static_cast<int64_t>(block.size())));
        ok = FileRead(in, at, block.data(), n) && FileWrite(out, at, block.data(), n);
    }
    CloseFile(in);
    return CloseFile(out) && ok;
}

namespace {
// OpenCatalog into defs and header, the open catalog's layout in memory kept as it is.
int OpenKeepingLayout(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    const FieldDefs savedDefs = gFieldDefs;
    const CatalogHeader savedHeader = gHeader;
    const int f = OpenCatalog(dir, name);
    defs = gFieldDefs;
    header = gHeader;
    gFieldDefs = savedDefs;
    gHeader = savedHeader;
    return f;
}

// The file's length; -1 when it exists but cannot be opened (the open told the user why).
int64_t SizeOf(const std::string& path) {
    if (!FileExists(path)) return 0;
    int f = OpenDataFile(ResolvePath(path), kModeInput, 0);
    if (f <= 0) return -1;
    const int64_t n = FileLength(f);
    CloseFile(f);
    return n;
}
}  // namespace

bool CatalogFilesOpen(const std::string& dir, const Text& name) {
    for (const char* ext : {".SET", ".DAT"}) {
        const std::string path = CatalogFilePath(dir, name, ext);
        if (!FileExists(path)) continue;
        const int f = OpenDataFile(ResolvePath(path), kModeInput, 0);
        if (f <= 0) return false;
        CloseFile(f);
    }
    return true;
}

bool CatalogUsable(const std::string& dir, const Text& name) {
    if (!CatalogFilesOpen(dir, name)) return false;
    FieldDefs defs;
    CatalogHeader header;
    const int f = OpenKeepingLayout(dir, name, defs, header);
    if (f > 0) {
        CloseFile(f);
        return true;
    }
    MsgBox(kCatalogNotOpenedText, MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

int OpenCatalogAside(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    const std::string set = CatalogFilePath(dir, name, ".SET");
    const std::string dat = CatalogFilePath(dir, name, ".DAT");
    if (!IsValidCatalogName(name) || !FileExists(set)) {
        MsgBox("Error loading catalog " + name);
        return 0;
    }
    const int64_t setSize = SizeOf(set);
    const int64_t datSize = setSize < 0 ? -1 : SizeOf(dat);
    if (setSize < 0 || datSize < 0) return 0;  // a file that cannot be opened: told once
    if (setSize == 0 || datSize == 0) {
        MsgBox("Error loading catalog " + name);
        return 0;
    }
    return OpenKeepingLayout(dir, name, defs, header);
}
