/*
 * Reads, checks and writes a catalog's two files. The data file's slot 0 is a 54-byte header and
 * its other slots are fixed-size entry records. The definition file holds the field definitions, a
 * settings block at byte 336 and an end marker at byte 1072. Opening first runs
 * FinishInterruptedReplace; ReadAndCheckLayout then checks the file sizes, decodes and validates
 * the header against the data file's length, and reads entry 1, and only a sound layout gets the
 * data file opened. Entries are read through RecordLayoutOf offsets and written through
 * EncodeEntry, the settings and open-catalog routines share program-wide state (gCatalogDir,
 * gCatalogName, gHeader, gFieldDefs, gReportName, gCaseSensitive), and every writer answers false
 * under IsReadOnlyUse.
 */
#include "storage/catalog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/messages.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/replacefiles.h"
#include "storage/settings.h"
#include "storage/text1252.h"

// OpenCatalog calls this only when it is set; while it is empty, a refused catalog is blanked
// without anything being shown.
std::function<void()> gShowWrongCatalog;

namespace {

constexpr int kDefRecord = 16;
constexpr int64_t kDefinitionBytes = kDefRecord * kFieldCount;  // the 21 field definitions
// The end marker lies past the settings block, which ends at byte 735.
constexpr int64_t kEndMarkerPos = 1072;
// Equal to kDefinitionBytes (16 times 21 is 336), so the settings block starts right after the
// field definitions.
constexpr int64_t kSettingsPos = 336;
constexpr int kSettingsBytes = 400;  // bytes 336 to 735

// Totals the stored field lengths with negative lengths counted as 0, the same fields that
// EncodeEntry skips.
int FieldSum(const CatalogHeader& h) {
    int s = 0;
    for (int16_t l : h.FieldLength) s += l > 0 ? l : 0;
    return s;
}

// Lays out the 54 header bytes: the MBF count at 0, the 21 int16 lengths at 4 to 45, RecordLength
// at 46 and the six reserved bytes at 48 to 53.
void EncodeHeader(const CatalogHeader& h, char* b) {
    std::memset(b, 0, kHeaderBytes);
    PutMbf(b, static_cast<float>(h.EntryCount));
    for (int k = 0; k < kFieldCount; ++k) PutInt16(b + 4 + 2 * k, h.FieldLength[k]);
    PutInt16(b + 46, h.RecordLength);
    std::memcpy(b + 48, h.Reserved.data(), 6);
}

// Decodes the header bytes; answers the stored entry count as it stands (possibly
// negative, fractional or huge) so that the caller can judge it.
float DecodeHeader(const char* b, CatalogHeader& h) {
    float raw = GetMbf(b);
    int32_t count = GetMbfCount(b);
    // When GetMbfCount yields no count, a negative stored value becomes -1 and any other value
    // becomes 0. The raw value is still returned, so HeaderIsSound can refuse a count that does
    // not match it.
    h.EntryCount = count >= 0 ? count : (raw < 0 ? -1 : 0);
    for (int k = 0; k < kFieldCount; ++k) h.FieldLength[k] = GetInt16(b + 4 + 2 * k);
    h.RecordLength = GetInt16(b + 46);
    std::memcpy(h.Reserved.data(), b + 48, 6);
    return raw;
}

void EmptyLayout(FieldDefs& defs, CatalogHeader& header) {
    header.EntryCount = 0;
    header.RecordLength = 0;
    header.FieldLength.fill(0);
    for (int k = 0; k < kFieldCount; ++k) {
        defs[k].Type = kPlainField;
        defs[k].Name = "Line " + std::to_string(k + 1);
    }
}

// Reads the field definitions from the definition file and the header from the data file, each on
// its own: a file that will not open or read leaves its part of defs or header as it was. Answers
// the raw stored entry count, or 0 when the header was not read.
float LoadDefinition(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    int f = OpenDataFile(CatalogFilePath(dir, name, ".SET"), kModeRandom, kDefRecord);
    if (f > 0) {
        char rec[kDefRecord * kFieldCount];
        if (FileRead(f, 0, rec, sizeof rec)) {
            for (int k = 0; k < kFieldCount; ++k) {
                // Each 16-byte record is a name of kFieldNameLength bytes, converted from the OEM
                // code page, followed by its int16 type.
                defs[k].Name = OemToAnsi(Text(rec + kDefRecord * k, kFieldNameLength));
                defs[k].Type = GetInt16(rec + kDefRecord * k + kFieldNameLength);
            }
        }
        CloseFile(f);
    }
    float raw = 0;
    f = OpenDataFile(CatalogFilePath(dir, name, ".DAT"), kModeRandom, kHeaderBytes);
    if (f > 0) {
        char b[kHeaderBytes];
        if (FileRead(f, 0, b, sizeof b)) raw = DecodeHeader(b, header);
        CloseFile(f);
    }
    return raw;
}

// True when the header describes a catalog that this program can read safely.
bool HeaderIsSound(const CatalogHeader& h, float rawCount, int64_t dataLength) {
    int sum = 0;
    for (int16_t l : h.FieldLength) {
        // A single negative or oversized field length refuses the whole header.
        if (l < 0 || l > kMaxStoredFieldLength) return false;
        sum += l;
    }
    // The record length must follow the field lengths: a sum of 100 needs 117 bytes, while a sum
    // of 20 (37 bytes) is raised to the 54-byte header size.
    if (h.RecordLength != (sum + 17 > kHeaderBytes ? sum + 17 : kHeaderBytes)) return false;
    // The decoded count must equal the stored float exactly, so a fractional count or the -1 from
    // a negative one is refused. With 10 entries of 117 bytes, the data file then needs at least
    // 11 × 117 = 1287 bytes, slot 0 included.
    if (h.EntryCount < 0 || static_cast<float>(h.EntryCount) != rawCount) return false;
    // Slot 0 may be just the 54 header bytes; every entry must be there whole.
    return h.EntryCount == 0 || (static_cast<int64_t>(h.EntryCount) + 1) * h.RecordLength <= dataLength;
}

// The file's length; -1 when it cannot be opened (the open has told the user why).
int64_t FileSizeOf(const std::string& path) {
    // Opens in input mode only to read the length, then closes the file again at once.
    int f = OpenDataFile(path, kModeInput, 0);
    if (f <= 0) return -1;
    int64_t n = FileLength(f);
    CloseFile(f);
    return n;
}

// Puts only the named settings; the bytes between them keep whatever the caller's buffer held. The
// eight trailing int16 values sit 16 bytes apart at 286, 302 and so on up to 398, so the last one
// ends exactly at byte 400 of the block.
void PutSettingsBlock(char* block, const CatalogSettings& s) {
    // Offsets are relative to byte 336 of the definition file.
    std::memcpy(block + 0, PadOrCut(s.ReportName, 14).data(), 14);
    PutInt16(block + 14, s.ReportSelected);
    PutInt16(block + 16, s.ColumnHeadings);
    PutInt16(block + 30, s.DashedLine);
    PutInt16(block + 46, s.PageLength);
    PutMbf(block + 64, static_cast<float>(s.Sorted));
    PutMbf(block + 68, static_cast<float>(s.LastSorted));
    PutMbf(block + 72, static_cast<float>(s.FirstSorted));
    const int16_t tail[] = {s.TopMargin, s.QVColWidth, s.LockTopLine, s.QVMaxLines,
                            s.IgnoreCase, s.Spare1, s.Spare2, s.PageNumbers};
    for (int i = 0; i < 8; ++i) PutInt16(block + 286 + 16 * i, tail[i]);
}

// Missing makes OpenCatalog answer 0 silently; Refused also blanks the layout and shows the
// incompatible-catalog form.
enum class LayoutCheck { Sound, Missing, Refused };

// Reads a catalog's definition and header and judges them: Missing when a file is not
// there or cannot be read, Refused when the files are no catalog this program can read
// safely (too short, a header that does not fit, a first entry that is no entry).
LayoutCheck ReadAndCheckLayout(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    const std::string dat = CatalogFilePath(dir, name, ".DAT");
    const std::string set = CatalogFilePath(dir, name, ".SET");
    // Existence and length are checked first, so a file that is absent or cannot be opened counts
    // as Missing before any bytes are decoded.
    if (!FileExists(dat) || !FileExists(set)) return LayoutCheck::Missing;
    const int64_t datLength = FileSizeOf(dat);
    const int64_t setLength = FileSizeOf(set);
    if (datLength < 0 || setLength < 0) return LayoutCheck::Missing;
    // A data file without a whole header, or a definition file without the 21 field
    // definitions, is no catalog this program can read: refused like an older format, so
    // that nothing is ever saved against a layout read from missing bytes.
    if (datLength < kHeaderBytes || setLength < kDefinitionBytes) return LayoutCheck::Refused;
    const float raw = LoadDefinition(dir, name, defs, header);
    // A negative stored entry count counts as Missing, so OpenCatalog answers 0 without showing
    // the form.
    if (raw < 0) return LayoutCheck::Missing;
    if (!HeaderIsSound(header, raw, datLength)) return LayoutCheck::Refused;
    // An empty catalog has no entry 1 to test, so its header alone decides.
    if (header.EntryCount == 0) return LayoutCheck::Sound;
    const int f = OpenDataFile(dat, kModeInput, 0);
    if (f <= 0) return LayoutCheck::Missing;
    Entry first;
    // The read's answer is not used: the decoded status alone decides, and only an active or
    // deleted status makes the layout Sound.
    ReadEntry(first, header, 1, f);
    CloseFile(f);
    return first.Status == kActiveEntry || first.Status == kDeletedEntry ? LayoutCheck::Sound : LayoutCheck::Refused;
}

}  // namespace

// Accepts 1 to 8 ASCII letters or digits. Reading each character as unsigned char keeps every byte
// above 127 out of the ranges, so accented letters are refused.
bool IsValidCatalogName(const Text& name) {
    if (name.empty() || name.size() > 8) return false;
    for (unsigned char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool IsCurrentCatalog(const std::string& dir, const Text& name) {
    if (gCatalogName.empty() || UpperCase1252(name) != UpperCase1252(gCatalogName)) return false;
    // An empty dir stands for the working directory. When canonicalising fails the path is kept as
    // given, and trailing slashes are stripped (a lone "/" stays).
    auto canonical = [](const std::string& d) {
        std::error_code ec;
        std::string p = std::filesystem::weakly_canonical(d.empty() ? "." : d, ec).string();
        if (ec) p = d;
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    return canonical(dir) == canonical(gCatalogDir);
}

std::string CatalogFilePath(const std::string& dir, const Text& name, const char* ext) {
    return JoinPath(dir, name + ext);
}

// Places the used fields one after another from byte 4, after the status. Fields of length 0 or
// less are skipped; their offset and length stay 0, so they decode as empty text. bytes is never
// below 16, the room for the status and the three links.
RecordLayout RecordLayoutOf(const CatalogHeader& header) {
    RecordLayout layout;
    layout.bytes = header.RecordLength > 16 ? header.RecordLength : 16;
    int p = 4;
    for (int k = 0; k < kFieldCount; ++k) {
        int l = header.FieldLength[k];
        if (l <= 0) continue;
        // A field that would push the links past the record is cut. With 54 bytes and lengths 30
        // then 20, the first field lies at 4, the second at 34 is cut to 54 - 34 - 12 = 8, and the
        // links start at 42.
        if (p + l + 12 > layout.bytes) l = layout.bytes - p - 12;  // a header that lies
        if (l < 0) l = 0;
        layout.offset[k] = p;
        layout.length[k] = l;
        p += l;
    }
    layout.links = p;
    return layout;
}

void DecodeEntry(Entry& entry, const RecordLayout& layout, const char* rec) {
    entry.Status = GetMbfCount(rec);  // -1 for a value that is no status
    for (int k = 0; k < kFieldCount; ++k)
        entry.Field[k].assign(rec + layout.offset[k], static_cast<size_t>(layout.length[k]));
    const char* p = rec + layout.links;
    entry.NextEntry = GetMbfCount(p);
    entry.PrevEntry = GetMbfCount(p + 4);
    entry.MemoRecord = GetMbfCount(p + 8);
    // Links that decode to no number (negative) are stored as 0.
    if (entry.NextEntry < 0) entry.NextEntry = 0;
    if (entry.PrevEntry < 0) entry.PrevEntry = 0;
    if (entry.MemoRecord < 0) entry.MemoRecord = 0;
}

// Slot 0 is the header, so entry n is read at n times RecordLength, layout.bytes bytes long. The
// entry is decoded whether or not the read succeeded, and the answer tells which.
bool ReadEntry(Entry& entry, const CatalogHeader& header, int32_t number, int fileNo) {
    if (number < 1) {
        MsgBox("Bad RecNum");
        return false;
    }
    const RecordLayout layout = RecordLayoutOf(header);
    std::vector<char> rec(static_cast<size_t>(layout.bytes));
    const bool ok = FileRead(fileNo, static_cast<int64_t>(number) * header.RecordLength, rec.data(), rec.size());
    DecodeEntry(entry, layout, rec.data());
    return ok;
}

void EncodeEntry(Entry& entry, const CatalogHeader& header, std::vector<char>& rec) {
    const int sum = FieldSum(header);
    // The record is 4 status bytes, the used fields, 12 link bytes and the padding, which either
    // brings it up to 54 bytes or adds a single zero byte. A field sum of 20 gives padding 38 - 20
    // = 18 and a 54-byte record; a sum of 100 gives 1 byte and 117, matching the RecordLength that
    // HeaderIsSound requires.
    const int padding = sum + 17 >= kHeaderBytes ? 1 : 38 - sum;
    // The record is appended after whatever bytes rec already holds.
    const size_t start = rec.size();
    rec.resize(start + static_cast<size_t>(16 + sum + padding), 0);
    char* p = rec.data() + start;
    PutMbf(p, static_cast<float>(entry.Status));
    p += 4;
    for (int k = 0; k < kFieldCount; ++k) {
        int l = header.FieldLength[k];
        if (l <= 0) continue;
        // PadOrCut makes each text exactly its field length, so a longer text is cut and the
        // following fields keep their offsets.
        Text t = PadOrCut(entry.Field[k], static_cast<size_t>(l));
        std::memcpy(p, t.data(), static_cast<size_t>(l));
        p += l;
    }
    PutMbf(p, static_cast<float>(entry.NextEntry));
    PutMbf(p + 4, static_cast<float>(entry.PrevEntry));
    PutMbf(p + 8, static_cast<float>(entry.MemoRecord));
    // Padding is the only member of entry that encoding changes.
    entry.Padding.assign(static_cast<size_t>(padding), '\0');
}

bool WriteEntry(Entry& entry, const CatalogHeader& header, int32_t number, int fileNo) {
    // Read-only use is checked before the number, so no message is shown in read-only use even for
    // a bad number.
    if (IsReadOnlyUse()) return false;
    if (number < 1) {
        MsgBox("Bad RecNum");
        return false;
    }
    std::vector<char> rec;
    EncodeEntry(entry, header, rec);
    return FileWrite(fileNo, static_cast<int64_t>(number) * header.RecordLength, rec.data(), rec.size());
}

bool WriteHeader(int fileNo, const CatalogHeader& header) {
    if (IsReadOnlyUse()) return false;
    char b[kHeaderBytes];
    EncodeHeader(header, b);
    return FileWrite(fileNo, 0, b, sizeof b);
}

// Reads without any of OpenCatalog's checks and drops the raw count, after any interrupted replace
// has been finished.
void LoadCatalogDefinition(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    FinishInterruptedReplace(dir, name);
    LoadDefinition(dir, name, defs, header);
}

bool WriteFieldDefinitions(const std::string& setPath, const FieldDefs& defs) {
    if (IsReadOnlyUse()) return false;
    int f = OpenDataFile(setPath, kModeRandom, kDefRecord);
    if (f <= 0) return false;
    char rec[kDefRecord * kFieldCount];
    for (int k = 0; k < kFieldCount; ++k) {
        std::memcpy(rec + kDefRecord * k, AnsiToOem(PadOrCut(defs[k].Name, kFieldNameLength)).data(), kFieldNameLength);
        PutInt16(rec + kDefRecord * k + kFieldNameLength, defs[k].Type);
    }
    const char marker[4] = {2, 0, 0, 0};
    // The marker is written only when the definitions were; the settings block between them is not
    // touched.
    bool ok = FileWrite(f, 0, rec, sizeof rec) && FileWrite(f, kEndMarkerPos, marker, sizeof marker);
    // CloseFile runs before ok is tested, so the file is closed even after a failed write.
    return CloseFile(f) && ok;
}

bool WriteCatalogDefinition(const std::string& basePath, const FieldDefs& defs, CatalogHeader& header) {
    if (IsReadOnlyUse()) return false;  // before either file is touched
    // The definition file is written first, so when the data file then fails to open, the new
    // definitions are already on disk.
    if (!WriteFieldDefinitions(basePath + ".SET", defs)) return false;
    // A header with no positive record length is opened with the 54-byte header size as its record
    // length.
    int f = OpenDataFile(basePath + ".DAT", kModeRandom, header.RecordLength > 0 ? header.RecordLength : kHeaderBytes);
    if (f <= 0) return false;
    // Reserved is zeroed in the caller's header too, since it is taken by reference.
    header.Reserved.fill(0);
    bool ok = WriteHeader(f, header);
    return CloseFile(f) && ok;
}

// Members not set here keep the values that CatalogSettings gives them.
CatalogSettings NewCatalogSettings() {
    CatalogSettings s;
    s.PageLength = 60;
    s.QVColWidth = 20;
    s.QVMaxLines = 2000;
    s.Spare1 = 1;
    s.Spare2 = 1;
    s.PageNumbers = 1;
    return s;
}

void NewCatalogDefinition(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    EmptyLayout(defs, header);
    CatalogSettings s = NewCatalogSettings();
    std::string savedDir = gCatalogDir;
    // WriteCatalogSettings builds its path from gCatalogDir, so gCatalogDir points at dir for this
    // one call and is set back afterwards. Its answer is ignored, no field definitions or header
    // are written, and defs and header are blank in memory only.
    gCatalogDir = dir;
    WriteCatalogSettings(name, s);
    gCatalogDir = savedDir;
}

void ReadCatalogSettings(const Text& name, CatalogSettings& s) {
    if (!IsValidCatalogName(name)) return;
    int f = OpenDataFile(CatalogFilePath(gCatalogDir, name, ".SET"), kModeBinary, 0);
    if (f <= 0) return;
    char stored[kSettingsBytes];
    bool ok = FileRead(f, kSettingsPos, stored, sizeof stored);
    const int64_t have = std::clamp<int64_t>(FileLength(f) - kSettingsPos, 0, kSettingsBytes);
    CloseFile(f);
    if (!ok) return;
    // Settings past the end of a short file read as those of a new catalog.
    char b[kSettingsBytes] = {};
    PutSettingsBlock(b, NewCatalogSettings());
    // Copies only what the file holds over the new-catalog block. A 500-byte file gives have =
    // 164, so bytes 164 to 399, the eight trailing values included, keep their new-catalog values.
    std::memcpy(b, stored, static_cast<size_t>(have));
    s.ReportName.assign(b, 14);
    s.ReportSelected = GetInt16(b + 14);
    s.ColumnHeadings = GetInt16(b + 16);
    s.DashedLine = GetInt16(b + 30);
    s.PageLength = GetInt16(b + 46);
    s.Sorted = GetMbfCount(b + 64);
    s.LastSorted = GetMbfCount(b + 68);
    s.FirstSorted = GetMbfCount(b + 72);
    // A chain end that is no entry number leaves the catalog unsorted.
    if (s.Sorted < 0 || s.LastSorted < 0 || s.FirstSorted < 0) s.Sorted = s.LastSorted = s.FirstSorted = 0;
    int16_t* tail[] = {&s.TopMargin, &s.QVColWidth, &s.LockTopLine, &s.QVMaxLines,
                       &s.IgnoreCase, &s.Spare1, &s.Spare2, &s.PageNumbers};
    for (int i = 0; i < 8; ++i) *tail[i] = GetInt16(b + 286 + 16 * i);
    // An out-of-range page length falls back to 60. QVMaxLines has only an upper limit of 2000,
    // and QVColWidth is held to 3 to 64.
    if (s.PageLength > 500 || s.PageLength < 4) s.PageLength = 60;
    // The global report name is set only when ReportSelected is 2, with trailing blanks removed;
    // the block's own ReportName keeps its 14 raw bytes.
    gReportName = s.ReportSelected == 2 ? RTrim(s.ReportName) : Text();
    if (s.QVMaxLines > 2000) s.QVMaxLines = 2000;
    if (s.QVColWidth > 64) s.QVColWidth = 64;
    if (s.QVColWidth < 3) s.QVColWidth = 3;
    // IgnoreCase 0 means searches are case-sensitive; WriteCatalogSettingsAt stores the same
    // mapping back.
    gCaseSensitive = s.IgnoreCase == 0;
}

bool WriteCatalogSettings(const Text& name, CatalogSettings& s) {
    if (!IsValidCatalogName(name)) return false;
    return WriteCatalogSettingsAt(CatalogFilePath(gCatalogDir, name, ".SET"), s);
}

bool WriteCatalogSettingsAt(const std::string& setPath, CatalogSettings& s) {
    if (IsReadOnlyUse()) return false;
    int f = OpenDataFile(setPath, kModeBinary, 0);
    if (f <= 0) return false;
    // IgnoreCase and ReportName are taken from the globals into the caller's settings before
    // writing, so these two members store program-wide state, not what s held.
    s.IgnoreCase = gCaseSensitive ? 0 : 1;
    s.ReportName = PadOrCut(gReportName, 14);
    char b[kSettingsBytes];
    // Bytes 412 to 621 of the file are not the writer's: keep what is there.
    bool ok = FileRead(f, kSettingsPos, b, sizeof b);
    // When the read fails, nothing is written and the file is still closed.
    if (ok) {
        // Block bytes 0 to 75 and 286 to 399 are cleared, so the gaps between named settings are
        // stored as zeros; bytes 76 to 285 are not written at all.
        std::memset(b, 0, 76);
        std::memset(b + 286, 0, kSettingsBytes - 286);
        PutSettingsBlock(b, s);
        ok = FileWrite(f, kSettingsPos, b, 76) && FileWrite(f, kSettingsPos + 286, b + 286, kSettingsBytes - 286);
    }
    return CloseFile(f) && ok;
}

namespace {
// Byte 400 of the file: the MBF Sorted value at offset 64 of the settings block.
constexpr int64_t kSortedPos = kSettingsPos + 64;
}  // namespace

bool StoredAsSorted(const std::string& setPath) {
    int f = OpenDataFile(setPath, kModeBinary, 0);
    if (f <= 0) return false;
    char b[4];
    const bool ok = FileRead(f, kSortedPos, b, sizeof b);
    CloseFile(f);
    // Any non-zero stored value counts as sorted, with none of the range checks that
    // ReadCatalogSettings makes; a failed open or read answers false.
    return ok && GetMbf(b) != 0.0f;
}

bool WriteUnsortedAt(const std::string& setPath) {
    if (IsReadOnlyUse()) return false;
    int f = OpenDataFile(setPath, kModeBinary, 0);
    if (f <= 0) return false;
    char b[4];
    PutMbf(b, 0.0f);
    // Only the four Sorted bytes change; LastSorted and FirstSorted stay as stored.
    const bool ok = FileWrite(f, kSortedPos, b, sizeof b);
    return CloseFile(f) && ok;
}

bool IsSumType(int type) { return type == kSumField || type == kKeySumField; }
bool IsIndexedType(int type) { return type == kKeyField || type == kKeySumField; }

int OpenCatalog(const std::string& dir, const Text& name) {
    // The name is checked before any file is touched, and an interrupted replace is finished
    // before the layout is read.
    if (!IsValidCatalogName(name)) return 0;
    FinishInterruptedReplace(dir, name);
    switch (ReadAndCheckLayout(dir, name, gFieldDefs, gHeader)) {
    case LayoutCheck::Missing:
        return 0;
    case LayoutCheck::Refused:
        // The rejected layout may already be in gFieldDefs and gHeader, so both are blanked before
        // the form is shown.
        EmptyLayout(gFieldDefs, gHeader);
        if (gShowWrongCatalog) gShowWrongCatalog();
        return 0;
    case LayoutCheck::Sound:
        break;
    }
    // For a sound layout, opens the data file in binary mode and answers its number.
    return OpenDataFile(CatalogFilePath(dir, name, ".DAT"), kModeBinary, 0);
}

void OpenCurrentCatalog() {
    // On any failure the name is cleared, so no catalog is current; settings are read only for a
    // catalog that opened, and from gCatalogDir.
    gCatalogName = ReadCurrentDB();
    if (gCatalogName.empty()) return;
    gDataFile = OpenCatalog(gCatalogDir, gCatalogName);
    if (gDataFile > 0)
        ReadCatalogSettings(gCatalogName, gSettings);
    else
        gCatalogName.clear();
}

void CloseCatalogFile(int fileNo) {
    // The header is written first so the entry count kept in gHeader is saved; in read-only use
    // nothing is written, but the file is still closed.
    WriteHeader(fileNo, gHeader);
    CloseFile(fileNo);
}

// On false, defs and header may hold what was read before the refusal, because unlike OpenCatalog
// nothing blanks them.
bool ReadSoundCatalogLayout(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header) {
    if (!IsValidCatalogName(name)) return false;
    FinishInterruptedReplace(dir, name);
    return ReadAndCheckLayout(dir, name, defs, header) == LayoutCheck::Sound;
}

void BlankCatalogDefinition(FieldDefs& defs, CatalogHeader& header) { EmptyLayout(defs, header); }
