#include "maintenance/changeformat.h"

#include <numeric>

#include "maintenance/catalogrewrite.h"
#include "maintenance/recordrewrite.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/recordscan.h"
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
    // On its way to the disk while the indexes are built.
    if (ok) FileStartWriteback(out);
    return CloseFile(out) && ok;
}

// The new definition file among files: the old one's bytes with the new definitions.
bool WriteNewDefinitions(PendingReplace& files, const std::string& dir, const Text& name, const FieldDefs& defs) {
    const std::string set = ResolvePath(CatalogFilePath(dir, name, ".SET"));
    const std::string setTemp = files.Add(set);
    return !setTemp.empty() && CopyFileBytes(set, setTemp) && WriteFieldDefinitions(setTemp, defs);
}

// The rebuild: a new data file, new indexes of every key field and a new definition file
// beside the old ones, then in place together.
bool RebuildInNewLayout(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header) {
    FieldDefs oldDefs;
    CatalogHeader oldHeader;
    const int oldFile = OpenCatalogAside(dir, name, oldDefs, oldHeader);
    if (oldFile <= 0) return false;
    header.EntryCount = oldHeader.EntryCount;
    PendingReplace files;
    const std::string datTemp = files.Add(FilePath(oldFile));
    bool ok = !datTemp.empty() && WriteRebuiltEntries(oldFile, oldHeader, header, datTemp);
    CloseFile(oldFile);
    ok = ok && WriteNewIndexes(files, dir, name, KeyFieldsOf(defs), datTemp, header) &&
         WriteNewDefinitions(files, dir, name, defs);
    return ok && files.Commit();
}

// The fields that defs makes key fields and oldDefs does not.
std::vector<int> NewKeyFields(const FieldDefs& oldDefs, const FieldDefs& defs) {
    std::vector<int> fields;
    for (int f : KeyFieldsOf(defs))
        if (!IsIndexedType(oldDefs[static_cast<size_t>(f)].Type)) fields.push_back(f);
    return fields;
}

// The same lengths: the definitions change; the entries stay where they are. A field that
// has become a key field gets its index, put in place together with the definitions.
bool ChangeDefinitions(const std::string& dir, const Text& name, const FieldDefs& oldDefs, const FieldDefs& defs,
                       CatalogHeader& header) {
    const std::vector<int> newKeys = NewKeyFields(oldDefs, defs);
    if (newKeys.empty()) return WriteCatalogDefinition(JoinPath(dir, name), defs, header);
    PendingReplace files;
    const std::string dat = ResolvePath(CatalogFilePath(dir, name, ".DAT"));
    return WriteNewIndexes(files, dir, name, newKeys, dat, header) && WriteNewDefinitions(files, dir, name, defs) &&
           files.Commit();
}

}  // namespace

bool ChangeCatalogFormat(const std::string& dir, const Text& name, const FieldDefs& defs, CatalogHeader& header,
                         bool isCurrent) {
    if (IsReadOnlyUse()) return false;
    // A catalog that cannot be opened is told, before anything is closed or written.
    if (!CatalogUsable(dir, name)) return false;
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
        ok = ChangeDefinitions(dir, name, oldDefs, defs, header);
    } else {
        MsgBox("Field lengths were changed. About to rebuild catalog.");
        HourglassOn();
        ok = RebuildInNewLayout(dir, name, defs, header);
        HourglassOff();
    }
    if (isCurrent) gDataFile = OpenCatalog(dir, name);
    return ok;
}
