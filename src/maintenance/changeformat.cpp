#include "maintenance/changeformat.h"

#include <numeric>

#include "maintenance/catalogrewrite.h"
#include "maintenance/recordrewrite.h"
#include "platform/hourglass.h"
#include "search/recordscan.h"
#include "platform/messages.h"
#include "storage/fileio.h"

bool FieldLengthsDiffer(const CatalogHeader& oldHeader, const CatalogHeader& newHeader) {
    return oldHeader.FieldLength != newHeader.FieldLength;
}

namespace {

// Writes the new header and every entry rebuilt in the new layout into the file at temp.
bool WriteRebuiltEntries(int oldFile, const CatalogHeader& oldHeader, CatalogHeader& header, const std::string& temp) {
    int out = OpenDataFile(temp, kModeBinary, 0);
    if (out <= 0) return false;
    std::array<int, kFieldCount> same{};
    std::iota(same.begin(), same.end(), 0);
    const RecordRewriter rewrite(oldHeader, header, same, RecordRewriter::Links::Keep);
    RecordBlocks in(oldFile, oldHeader, 1, oldHeader.EntryCount);
    std::vector<char> rec(rewrite.OutLength());
    header.Reserved.fill(0);
    bool ok = WriteHeader(out, header);
    FileBeginBatch(out);
    int32_t number = 0;
    while (ok) {
        const char* old = in.Next(number);
        if (!old) break;
        rewrite.Rewrite(old, rec.data());
        ok = FileWrite(out, static_cast<int64_t>(number) * header.RecordLength, rec.data(), rec.size());
    }
    ok = FileEndBatch(out) && ok && !in.Failed();
    return CloseFile(out) && ok;
}

// The rebuild: new files beside the old ones, then in place together.
bool RebuildInNewLayout(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header) {
    FieldDefs oldDefs;
    CatalogHeader oldHeader;
    const int oldFile = OpenCatalogAside(dir, name, oldDefs, oldHeader);
    if (oldFile <= 0) return false;
    header.EntryCount = oldHeader.EntryCount;
    PendingReplace files;
    const std::string dat = FilePath(oldFile);
    const std::string set = ResolvePath(CatalogFilePath(dir, name, ".SET"));
    const std::string datTemp = files.Add(dat);
    const std::string setTemp = datTemp.empty() ? "" : files.Add(set);
    bool ok = !setTemp.empty() && WriteRebuiltEntries(oldFile, oldHeader, header, datTemp);
    CloseFile(oldFile);
    ok = ok && CopyFileBytes(set, setTemp) && WriteFieldDefinitions(setTemp, defs);
    return ok && files.Commit();
}

}  // namespace

bool ChangeCatalogFormat(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header,
                         bool isCurrent) {
    if (IsReadOnlyUse()) return false;
    // A file that cannot be opened is told once, before anything is closed or written.
    if (!CatalogFilesOpen(dir, name)) return false;
    if (isCurrent && gDataFile > 0) {
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
    }
    FieldDefs oldDefs;
    CatalogHeader oldHeader;
    LoadCatalogDefinition(dir, name, oldDefs, oldHeader);
    header.RecordLength = static_cast<int16_t>(RecordLengthFor(header.FieldLength));
    bool ok;
    if (!FieldLengthsDiffer(oldHeader, header)) {
        header.EntryCount = oldHeader.EntryCount;
        ok = WriteCatalogDefinition(JoinPath(dir, name), defs, header);
    } else {
        MsgBox("Field lengths were changed. About to rebuild catalog.");
        HourglassOn();
        ok = RebuildInNewLayout(dir, name, defs, header);
        HourglassOff();
    }
    if (isCurrent) gDataFile = OpenCatalog(dir, name);
    return ok;
}
