#include "dbase/dbfimport.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dbase/dbfexport.h"
#include "dbase/expreval.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

namespace {

constexpr int kMaxImportFields = 20;
constexpr int32_t kMaxEntries = 16777216;

int64_t SizeOfFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// 0 when the header's counts can be taken; else the code the file is refused with.
int16_t CheckCounts(int16_t handle) {
    const DbfHeader& h = gDbfTable[static_cast<size_t>(handle)].Header;
    if (h.RecordLength < 1 || h.RecordLength > kDbfMaxReadRecord) return 118;
    if (h.RecordCount < 0 || h.RecordCount > kMaxEntries) return 113;
    return 0;
}

// The records of the header's count that the file holds whole. When the file ends before
// the last of them, tells where it ends and which records are not imported.
int32_t WholeRecords(int16_t handle, const std::string& path) {
    const DbfHeader& h = gDbfTable[static_cast<size_t>(handle)].Header;
    const int64_t room = std::max<int64_t>(SizeOfFile(path) - h.HeaderLength, 0);
    const int64_t whole = std::min<int64_t>(room / h.RecordLength, h.RecordCount);
    if (whole == h.RecordCount) return h.RecordCount;
    const std::string first = std::to_string(whole + 1);
    const bool inside = room > whole * h.RecordLength;
    MsgBox("The DBASE file " + AnsiFromUtf8(path) + (inside ? " ends inside record " : " ends before record ") + first +
               " of " + std::to_string(h.RecordCount) + "; the records from " + first + " on were not imported.",
           MsgButtons::OK, MsgIcon::Exclamation);
    return static_cast<int32_t>(whole);
}

// Eight ASCII digits YYYYMMDD as the date style's text; 0 or the failure's code.
int16_t ConvertDate(const Text& digits, Text& out) {
    for (char c : digits)
        if (c < '0' || c > '9') return 146;
    const int year = std::stoi(digits.substr(0, 4)), month = std::stoi(digits.substr(4, 2)),
              day = std::stoi(digits.substr(6, 2));
    if (!IsValidDate(year, month, day)) return 146;
    return FormatDateStyle(gDateStyle, year, month, day, out) ? 0 : 149;
}

// The staging folders of earlier imports of this name that did not finish.
void RemoveStaleStaging(const std::string& dir, const Text& name) {
    const std::string prefix = "." + name + ".import-";
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) == 0) stale.push_back(JoinPath(dir, entry));
    }
    ::closedir(d);
    for (const std::string& folder : stale) {
        for (const char* ext : {".SET", ".DAT"}) ::unlink(JoinPath(folder, name + ext).c_str());
        ::rmdir(folder.c_str());
    }
}

// Tells why the catalog could not be made: the file-error message of the cause, or a
// plain sentence where the cause has none.
void TellCreateFailure(int err, const Text& name) {
    if (FileErrorMessage(FileErrorCodeOf(err, kModeBinary)) == 3)
        MsgBox("Could not create the catalog " + name + ".", MsgButtons::OK, MsgIcon::Exclamation);
}

// After the failure itself: the user must also know that nothing was made.
void TellNotMade(const Text& name, const std::string& dbfPath) {
    MsgBox("The catalog " + name + " was not made from " + AnsiFromUtf8(dbfPath) + ".", MsgButtons::OK,
           MsgIcon::Exclamation);
}

std::string MakeStaging(const std::string& dir, const Text& name) {
    std::string pattern = JoinPath(dir, "." + name + ".import-XXXXXX");
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        TellCreateFailure(errno, name);
        return "";
    }
    return buf.data();
}

void RemoveStaging(const std::string& staging, const Text& name) {
    for (const char* ext : {".SET", ".DAT"}) ::unlink(JoinPath(staging, name + ext).c_str());
    ::rmdir(staging.c_str());
}

// Moves the staged files into the catalog directory: the definitions first, so that a
// NAME.DAT is never there without them. A catalog of that name (in any letter case) is
// never touched. Answers 0 or the errno of the failure (the definitions taken back then).
int PlaceImported(const std::string& staging, const std::string& dir, const Text& name) {
    const std::string set = JoinPath(dir, name + ".SET");
    if (FileExists(JoinPath(dir, name + ".DAT"))) return EEXIST;
    int err = FaultCheck(FaultOp::Rename);
    if (err == 0 && ::rename(JoinPath(staging, name + ".SET").c_str(), set.c_str()) != 0) err = errno;
    if (err != 0) return err;
    err = RenameNoReplace(JoinPath(staging, name + ".DAT"), JoinPath(dir, name + ".DAT"));
    if (err != 0) ::unlink(set.c_str());
    return err;
}

// The catalog layout of the dBase fields 1 to n.
void LayoutFromFields(const DbfFieldList& fields, int n, int32_t records, FieldDefs& defs, CatalogHeader& header) {
    int sum = 0;
    for (int k = 0; k < kFieldCount; ++k) {
        FieldDef& def = defs[static_cast<size_t>(k)];
        def.Type = 2;
        if (k < n) {
            const auto& row = fields[static_cast<size_t>(k + 1)];
            def.Name = row[4];
            const int length = std::clamp(std::atoi(row[2].c_str()), 0, 255);
            header.FieldLength[static_cast<size_t>(k)] = static_cast<int16_t>(length);
            sum += length;
        } else {
            def.Name = "LINE " + std::to_string(k + 1);
            header.FieldLength[static_cast<size_t>(k)] = 0;
        }
    }
    header.EntryCount = records;
    header.RecordLength = static_cast<int16_t>(std::max(sum + 17, 54));
}

}  // namespace

void OpenDbf3(const std::string& path, int16_t& handle, DbfFieldList& fields, int32_t& recordCount) {
    handle = -1;
    recordCount = 0;
    fields.assign(1, std::vector<Text>(6));
    fields[0][0] = "0";
    int16_t status = 0, fileType = 3;
    std::string name = path;
    DbfOpen(handle, status, name, fileType, kDbfHeaderInMemory | kDbfReadOnly);
    if (status == 0) status = CheckCounts(handle);
    if (status != 0) {
        int16_t ignored = 0;
        if (handle > 0) DbfClose(handle, ignored, 0);
        handle = -1;
        ShowDbfError(status, "When Opening DBaseIII File: ", path);
        return;
    }
    bool hasMemo = false;
    int16_t fieldCount = 0, recordLength = 0;
    Text lastUpdate;
    DbfGetInfo(handle, status, fileType, hasMemo, recordCount, fieldCount, recordLength, lastUpdate);
    if (status != 0) {
        ShowDbfError(status, "When Reading Header ofDBaseIII File: ", path);
        recordCount = 0;
        fieldCount = 0;
    } else {
        recordCount = WholeRecords(handle, path);
    }
    fields.assign(static_cast<size_t>(fieldCount) + 1, std::vector<Text>(6));
    fields[0][0] = std::to_string(fieldCount);
    for (int16_t i = 1; i <= fieldCount; ++i) {
        int16_t number = i, length = 0, decimals = 0;
        Text fieldName, type;
        DbfGetFieldInfo(handle, status, number, fieldName, type, length, decimals);
        if (status != 0) ShowDbfError(status, "When Reading Header of DBaseIII File: ", path);
        auto& row = fields[static_cast<size_t>(i)];
        row[2] = std::to_string(length);
        row[3] = type;
        row[4] = fieldName.substr(0, fieldName.find('\0'));
    }
}

namespace {

// Reads record recNo into field texts. With keepBadDates a date that cannot be converted
// stays as stored and the reading goes on (dateStatus gets the first such code); without,
// the reading stops there with that code.
void ReadFields(int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<Text>& values, int32_t recNo,
                bool keepBadDates, int16_t& dateStatus) {
    if (!gEngineReady) DbfEngineInit();
    if (handle <= 0 || handle > gMaxVbFiles) {
        status = 104;
        return;
    }
    if (handle > gMaxDbfs) {
        status = 9;
        return;
    }
    const DbfControlBlock& cb = gDbfTable[static_cast<size_t>(handle)];
    if (cb.FileNo < 0) {
        status = 105;
        return;
    }
    static Text record;  // kept between records, as the values' texts are
    int32_t number = recNo;
    DbfReadRecord(handle, status, number, record);
    if (status != 0) return;
    const int count = cb.FieldCount;
    values.resize(static_cast<size_t>(count) + 1);
    for (Text& v : values) v.clear();
    for (int k = 1; k <= count; ++k) {
        fieldCount = static_cast<int16_t>(k);
        const DbfFieldEntry& f = DbfField(k, handle);
        if (f.Offset == 0 || f.Length == 0) {
            status = 110;
            return;
        }
        if (f.Offset + f.Length - 1 > static_cast<int>(record.size())) {
            status = 114;
            return;
        }
        Text& value = values[static_cast<size_t>(k)];
        value.assign(record, static_cast<size_t>(f.Offset - 1), static_cast<size_t>(f.Length));
        if (f.Type != 'D') continue;
        const Text digits = Trim(value);
        if (digits.size() != 8) continue;
        if (digits == "00000000") {  // an empty date as some writers store it
            value.assign(value.size(), ' ');
            continue;
        }
        Text formatted;
        if (int16_t code = ConvertDate(digits, formatted); code != 0) {
            if (!keepBadDates) {
                status = code;
                return;
            }
            if (dateStatus == 0) dateStatus = code;
            continue;
        }
        value = formatted;
    }
    values[0] = record;
    fieldCount = static_cast<int16_t>(count);
    status = 0;
}

}  // namespace

void ReadDbf3Fields(int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<Text>& values, int32_t recNo) {
    int16_t dateStatus = 0;
    ReadFields(handle, status, fieldCount, values, recNo, false, dateStatus);
}

void ImportDbf3(const std::string& dbfPath, const Text& catalogName, const std::string& catalogDir) {
    if (!IsValidCatalogName(catalogName)) return;
    HourglassOn();
    int16_t handle = -1;
    DbfFieldList fields;
    int32_t records = 0;
    OpenDbf3(dbfPath, handle, fields, records);
    if (handle <= 0) {  // refused by the reader (told): a catalog without fields is no use
        TellNotMade(catalogName, dbfPath);
        HourglassOff();
        return;
    }
    MsgBox("DBASE contains " + std::to_string(records) + " Records");
    const int n = std::min(std::atoi(fields[0][0].c_str()), kMaxImportFields);

    RemoveStaleStaging(catalogDir, catalogName);
    const std::string staging = MakeStaging(catalogDir, catalogName);
    bool ok = !staging.empty();
    FieldDefs defs;
    CatalogHeader header;
    if (ok) {
        NewCatalogDefinition(staging, catalogName, defs, header);
        LayoutFromFields(fields, n, records, defs, header);
        ok = WriteCatalogDefinition(JoinPath(staging, catalogName), defs, header);
    }
    const int dat = ok ? OpenDataFile(JoinPath(staging, catalogName + ".DAT"), kModeBinary, 0) : 0;
    ok = ok && dat > 0;
    int32_t badDates = 0;
    if (ok) {
        FileBeginBatch(dat);
        Entry entry;
        std::vector<Text> values;
        for (int32_t i = 1; i <= records && ok; ++i) {
            int16_t status = 0, got = 0, dateStatus = 0;
            ReadFields(handle, status, got, values, i, true, dateStatus);
            if (status != 0) {  // the record itself could not be read: the import stops
                ShowDbfError(status, " When Reading DBaseIII File: ", dbfPath);
                ok = false;
                break;
            }
            if (dateStatus != 0 && badDates++ == 0)
                ShowDbfError(dateStatus, " When Reading DBaseIII File: ", dbfPath);
            const int m = std::min<int>(n, got);
            for (int k = 0; k < kFieldCount; ++k) {
                Text& field = entry.Field[static_cast<size_t>(k)];
                if (k < m) field.swap(values[static_cast<size_t>(k + 1)]);
                else field.clear();
            }
            entry.Status = kActiveEntry;
            entry.NextEntry = entry.PrevEntry = entry.MemoRecord = 0;
            ok = WriteEntry(entry, header, i, dat);
        }
        ok = FileEndBatch(dat) && ok;
    }
    if (dat > 0) ok = CloseFile(dat) && ok;
    if (handle > 0) CloseDbf3(handle);
    if (badDates > 1) {
        const int32_t more = badDates - 1;
        MsgBox("Dates could not be converted in " + std::to_string(more) + (more == 1 ? " more record." : " more records."),
               MsgButtons::OK, MsgIcon::Exclamation);
    }
    if (ok) {
        if (int err = PlaceImported(staging, catalogDir, catalogName)) TellCreateFailure(err, catalogName);
    } else if (!staging.empty()) {
        TellNotMade(catalogName, dbfPath);
    }
    if (!staging.empty()) RemoveStaging(staging, catalogName);
    HourglassOff();
}
