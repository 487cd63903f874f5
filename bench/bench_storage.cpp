// Catalog storage commands: make a generated catalog, dump it, scan it.
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "bench.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"

namespace {

const char* const kSyllables[] = {"ka", "lo", "mi", "ra", "ven", "tor", "el", "sa", "dun", "bri",
                                  "ce", "mon", "pha", "ri", "zel", "no", "qua", "fi", "gor", "tha"};
const char* const kWords[] = {"Love", "Night", "Summer", "River", "Blue", "Heart", "Road", "Fire",
                              "Dream", "Rain", "Song", "Light", "Home", "Time", "Wild", "Star"};

std::string Capitalised(std::string s) {
    // Only a lowercase ASCII first letter changes: "katha" becomes "Katha", and "Katha" or "" come
    // back as they are.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Artist k of the pool: two generated names, so keys repeat across entries.
std::string ArtistName(uint64_t k) {
    // The seed depends on k alone, so artist k has the same name under every --seed; k = 0 seeds
    // 17, k = 1 seeds 7936.
    Rng r{k * 7919 + 17};
    std::string first, last;
    // Each half of the name is two or three syllables, drawn from all 20 in kSyllables.
    for (int i = 0, n = 2 + static_cast<int>(r.Below(2)); i < n; ++i) first += kSyllables[r.Below(20)];
    for (int i = 0, n = 2 + static_cast<int>(r.Below(2)); i < n; ++i) last += kSyllables[r.Below(20)];
    return Capitalised(first) + " " + Capitalised(last);
}

constexpr int kBaseFields = 6;
constexpr int kExtraLength = 30;  // the width of fields 6 and up

// Fields 0 to 5 as every benchmark knows them, then plain text fields up to fields - 1.
void BenchLayout(FieldDefs& defs, CatalogHeader& h, int fields) {
    // Artist and Title are key fields, Price is summed, Code is both; the types decide which
    // fields get index files later in Make.
    struct Field { const char* name; int length; int16_t type; } base[kBaseFields] = {
        {"Artist", 30, kKeyField}, {"Title", 40, kKeyField}, {"Year", 4, kPlainField},
        {"Price", 8, kSumField},   {"Notes", 64, kPlainField}, {"Code", 10, kKeySumField}};
    for (int k = 0; k < fields; ++k) {
        const bool extra = k >= kBaseFields;
        defs[k].Name = extra ? "Text" + std::to_string(k) : base[k].name;
        defs[k].Type = extra ? static_cast<int16_t>(kPlainField) : base[k].type;
        h.FieldLength[k] = static_cast<int16_t>(extra ? kExtraLength : base[k].length);
    }
    // The record length is worked out again from every field length, because BenchLayout has just
    // replaced the lengths.
    h.RecordLength = static_cast<int16_t>(RecordLengthFor(h.FieldLength));
}

// Phrase k of field f's pool: words and generated names, 12 to 30 bytes long. The pools
// differ in size from field to field, so some fields repeat their keys often, some rarely.
size_t PhrasePool(int field) { return size_t{40} << (3 * ((field - kBaseFields) % 4)); }

std::string Phrase(int field, uint64_t k) {
    // The field number sits in the high 32 bits, so phrase k of field 6 and phrase k of field 7
    // start from different seeds.
    Rng r{(static_cast<uint64_t>(field) << 32) + k * 104729 + 5};
    const size_t length = 12 + r.Below(19);
    std::string s;
    while (s.size() < length) {
        if (!s.empty()) s += ' ';
        if (r.Below(3) == 0) {
            for (int i = 0, n = 2 + static_cast<int>(r.Below(2)); i < n; ++i) s += kSyllables[r.Below(20)];
        } else {
            s += kWords[r.Below(16)];
        }
    }
    // Words are added until the length is reached and then cut, so the last word may be partial; a
    // trailing blank becomes '.' so that trimming, as Dump does, keeps the full length.
    s.resize(length);
    if (s.back() == ' ') s.back() = '.';
    return s;
}

// BENCH.FMT: the entry number (width 7), then fields 0 to 5 at their lengths, all on
// line 1, one blank column apart, titles off.
bool WriteBenchLayout() {
    RptLayout layout{};
    // Slot 21 holds the entry number; every slot gets one line, including those left without a
    // position.
    for (RptField& f : layout) f.Lines = 1;
    layout[21].Row = 1;
    layout[21].Col = 1;
    layout[21].Width = 7;
    // Columns begin after the entry number: 1 + 7 + 1 = 9 for Artist, then 40 for Title, 81, 86,
    // 95 and 160 for Code. The widths come from gHeader, so this runs only after the new catalog's
    // header is loaded.
    int col = 1 + 7 + 1;
    for (int k = 0; k < 6; ++k) {
        layout[k].Row = 1;
        layout[k].Col = static_cast<int16_t>(col);
        layout[k].Width = gHeader.FieldLength[k];
        col += gHeader.FieldLength[k] + 1;
    }
    RptField header{};
    return WriteReportFormat("BENCH", layout, header);
}

constexpr int kArtistPool = 3000;

void GenerateEntry(Rng& r, Entry& e, const std::vector<std::vector<std::string>>& phrases) {
    // The artist pool is built on the first call only and shared by every later entry, so artist
    // keys repeat across the catalog.
    static const std::vector<std::string> artists = [] {
        std::vector<std::string> v;
        for (int k = 0; k < kArtistPool; ++k) v.push_back(ArtistName(static_cast<uint64_t>(k)));
        return v;
    }();
    // One of 50 draws marks the entry deleted, giving purge and scan some deleted entries to work
    // on.
    e.Status = r.Below(50) == 0 ? kDeletedEntry : kActiveEntry;
    e.Field[0] = artists[r.Below(kArtistPool)];
    e.Field[1] = std::string(kWords[r.Below(16)]) + " " + kWords[r.Below(16)] + " " + std::to_string(r.Below(1000));
    e.Field[2] = std::to_string(1950 + r.Below(76));
    char price[16];
    std::snprintf(price, sizeof price, "%llu.%02llu", static_cast<unsigned long long>(r.Below(100)),
                  static_cast<unsigned long long>(r.Below(100)));
    e.Field[3] = price;
    e.Field[4] = "Generated entry notes " + std::to_string(r.Next() % 100000);
    e.Field[5] = std::to_string(100000 + r.Below(900000));
    // Field 6 + k draws from its own pool, built by Make in the same order.
    for (size_t k = 0; k < phrases.size(); ++k) e.Field[kBaseFields + k] = phrases[k][r.Below(phrases[k].size())];
    // Generated entries start with no chain links and no memo.
    e.NextEntry = e.PrevEntry = e.MemoRecord = 0;
}

const char* const kMakeUsage =
    "usage: make DIR NAME N [--seed S] [--fields F]\n"
    "  writes catalog NAME in DIR with N generated entries (0 to 16777216), from seed S\n"
    "  (default 1), its key fields' index files and the report layout BENCH.FMT (fields 0-5).\n"
    "  Fields 0 to 5: Artist, Title (key fields), Year, Price, Notes, Code (key and sum).\n"
    "  F (6 to 21, default 6): plain text fields 6 to F-1 of 30 bytes, named Text6 and on,\n"
    "  holding phrases of 12 to 30 bytes drawn from pools of 40 to 20480 per field.";

int Make(const BenchArgs& in) {
    BenchArgs args = in;
    // Both options are taken out before the positional words are counted.
    const uint64_t seed = static_cast<uint64_t>(ArgNumber(TakeOption(args, "--seed", "1"), "seed"));
    const long long fields = ArgNumber(TakeOption(args, "--fields", std::to_string(kBaseFields)), "fields");
    if (args.size() != 3) return BenchFail(kMakeUsage);
    if (fields < kBaseFields || fields > kFieldCount) return BenchFail("F must be 6 to 21");
    const std::string dir = args[0];
    const Text name = args[1];
    const long long n = ArgNumber(args[2], "N");
    if (!IsValidCatalogName(name)) return BenchFail("NAME must be 1 to 8 letters and digits");
    if (n < 0 || n > kMaxEntryNumber) return BenchFail("N must be 0 to 16777216");
    auto start = std::chrono::steady_clock::now();

    gProgramDir = gCatalogDir = dir;
    FieldDefs defs;
    CatalogHeader h;
    NewCatalogDefinition(dir, name, defs, h);
    BenchLayout(defs, h, static_cast<int>(fields));
    // Start from an empty data file so that an older, longer catalog leaves nothing behind.
    std::remove(CatalogFilePath(dir, name, ".DAT").c_str());
    if (!WriteCatalogDefinition(JoinPath(dir, name), defs, h)) return BenchFail("cannot write the catalog");
    // From FileBeginBatch on, f is this data file's handle; the loop just below uses the same name
    // for a field number.
    int f = OpenCatalog(dir, name);
    if (f <= 0) return BenchFail("cannot open the new catalog");
    std::vector<std::vector<std::string>> phrases;
    for (int f = kBaseFields; f < fields; ++f) {
        phrases.emplace_back();
        // PhrasePool repeats every four fields: field 6 gets 40 phrases, 7 gets 320, 8 gets 2560,
        // 9 gets 20480, and field 10 gets 40 again.
        for (uint64_t k = 0; k < PhrasePool(f); ++k) phrases.back().push_back(Phrase(f, k));
    }
    Rng r{seed};
    Entry e;
    FileBeginBatch(f);
    // Entries are numbered from 1 to n, the range that Dump and Scan read.
    for (int32_t i = 1; i <= n; ++i) {
        GenerateEntry(r, e, phrases);
        if (!WriteEntry(e, gHeader, i, f)) break;
    }
    bool ok = FileEndBatch(f);
    // The entry count goes into the header only after the entries have been written.
    gHeader.EntryCount = static_cast<int32_t>(n);
    ok = ok && WriteHeader(f, gHeader);
    // CloseFile stands before && so the file is closed even when an earlier step failed.
    ok = CloseFile(f) && ok;
    if (!ok) return BenchFail("write failed");
    // The key fields' index files, built from the data file just written.
    gCatalogName = name;
    // The file is opened again through the globals, with gCatalogName set first, so that
    // RebuildAllIndexes reads the entries just written.
    gDataFile = OpenCatalog(dir, name);
    ok = gDataFile > 0 && RebuildAllIndexes(dir, name);
    if (gDataFile > 0) CloseFile(gDataFile);
    if (!ok) return BenchFail("cannot build the index files");
    if (!WriteBenchLayout()) return BenchFail("cannot write BENCH.FMT");
    std::printf("entries=%lld elapsed_ms=%lld\n", n, ElapsedMs(start));
    return 0;
}

int Dump(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: dump DIR NAME");
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    std::printf("count=%d reclen=%d\n", gHeader.EntryCount, gHeader.RecordLength);
    Entry e;
    for (int32_t i = 1; i <= gHeader.EntryCount; ++i) {
        // Every slot is read, deleted entries included, and the status and links are printed as
        // numbers.
        ReadEntry(e, gHeader, i, gDataFile);
        std::string line = std::to_string(i) + "|" + std::to_string(e.Status) + "|" + std::to_string(e.NextEntry) +
                           "|" + std::to_string(e.PrevEntry) + "|" + std::to_string(e.MemoRecord);
        // RTrim removes each field's trailing padding from the output.
        for (int k = 0; k < kFieldCount; ++k) line += "|" + RTrim(e.Field[k]);
        std::printf("%s\n", line.c_str());
    }
    CloseFile(gDataFile);
    return 0;
}

int Scan(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: scan DIR NAME");
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    auto start = std::chrono::steady_clock::now();
    long long active = 0, deleted = 0;
    Entry e;
    for (int32_t i = 1; i <= gHeader.EntryCount; ++i) {
        ReadEntry(e, gHeader, i, gDataFile);
        if (e.Status == kActiveEntry) ++active;
        else if (e.Status == kDeletedEntry) ++deleted;
    }
    long long ms = ElapsedMs(start);
    CloseFile(gDataFile);
    std::printf("active=%lld deleted=%lld elapsed_ms=%lld\n", active, deleted, ms);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("make", "DIR NAME N [--seed S] [--fields F]   write a generated catalog of N entries", Make);
ZEL_BENCH_COMMAND("dump", "DIR NAME                 print the header and every entry", Dump);
ZEL_BENCH_COMMAND("scan", "DIR NAME                 read every entry, count active and deleted", Scan);
