// zel-sample DIR: prepares a program directory for a first run. It writes a sample
// catalog SONGS (invented song entries; Title and Artist are key fields, Minutes a sum
// field), its report layout SONGS.FMT, the shared settings file BRANWICK.SET with a code
// that sets no lock (created readable and writable by its owner only), and a ZEL.INI
// that names the sample. It refuses to touch a directory that already has any of them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/reportfile.h"
#include "storage/settings.h"

namespace {

// Used as the catalog name, the report name and the base of the SONGS.* file names.
constexpr const char* kSampleName = "SONGS";
// Written into the shared settings' SecurityCode as the code that sets no lock.
constexpr int kNoLockCode = 501;

// One sample entry as text, in field order from Title to Minutes; MakeCatalog puts the members
// into Field[0] to Field[5], and minutes stays text such as "3.45".
struct Song {
    const char* title;
    const char* artist;
    const char* album;
    const char* year;
    const char* genre;
    const char* minutes;
};

// Windows-1252 text: "\xE9" is e acute, "\xF6" o umlaut, "\xE7" c cedilla.
const Song kSongs[] = {
    {"Amber Lanterns", "The Quiet Harbours", "Night Ferries", "1994", "Folk", "3.45"},
    {"Blue Orchard", "Mira Calloway", "Orchard Songs", "1988", "Pop", "4.10"},
    {"Caf\xE9 at Dawn", "Les Trois Horloges", "Rue Sans Nom", "1979", "Chanson", "3.02"},
    {"Cobblestone Waltz", "Old Tin Band", "Street Dances", "1962", "Folk", "2.58"},
    {"Copper Kettle Blues", "Josiah Wren", "Kitchen Tapes", "1971", "Blues", "5.12"},
    {"Driftwood Radio", "Salt & Static", "Low Tide", "2003", "Indie", "3.33"},
    {"Echoes of Marrow Hill", "Fennick Lowe", "Hill Country", "1999", "Country", "4.21"},
    {"Falling Up", "Neon Paper", "Paper Planes", "2011", "Electronic", "3.58"},
    {"Fjord Lights", "Sk\xF6ld Quartet", "Northern Air", "1985", "Jazz", "6.40"},
    {"Garden of Clocks", "Mira Calloway", "Orchard Songs", "1988", "Pop", "3.50"},
    {"Glass Meridian", "Halden Vey", "Longitude", "2007", "Ambient", "7.15"},
    {"Harbour Bell", "The Quiet Harbours", "Night Ferries", "1994", "Folk", "4.02"},
    {"Iron Sparrow", "Rust Parade", "Machine Birds", "1997", "Rock", "3.27"},
    {"Juniper Road", "Fennick Lowe", "Hill Country", "1999", "Country", "3.44"},
    {"Kites Over Lisbon", "Ana Fran\xE7" "a Velho", "Ventos", "1991", "Fado", "4.48"},
    {"Lantern Parade", "Old Tin Band", "Street Dances", "1962", "Folk", "2.41"},
    {"Midnight Cartographer", "Halden Vey", "Longitude", "2007", "Ambient", "8.02"},
    {"Nine Paper Boats", "Neon Paper", "Paper Planes", "2011", "Electronic", "4.05"},
    {"Ocean in a Teacup", "Mira Calloway", "Small Weathers", "1992", "Pop", "3.19"},
    {"Pale Horizon", "Rust Parade", "Machine Birds", "1997", "Rock", "4.36"},
    {"Quilted Sky", "Josiah Wren", "Kitchen Tapes", "1971", "Blues", "4.55"},
    {"Rain on Tin Roofs", "Salt & Static", "Low Tide", "2003", "Indie", "3.12"},
    {"Saffron Evening", "Ana Fran\xE7" "a Velho", "Ventos", "1991", "Fado", "5.01"},
    {"Silver Thimble", "Les Trois Horloges", "Rue Sans Nom", "1979", "Chanson", "2.49"},
    {"Telegraph Hill", "Fennick Lowe", "Hill Country", "1999", "Country", "3.38"},
    {"Under the Viaduct", "Rust Parade", "Concrete Psalms", "2001", "Rock", "4.12"},
    {"Velvet Compass", "Sk\xF6ld Quartet", "Northern Air", "1985", "Jazz", "5.55"},
    {"Winter Apples", "The Quiet Harbours", "Snowline", "1996", "Folk", "3.21"},
    {"Yellow Tram", "Les Trois Horloges", "Rue Sans Nom", "1979", "Chanson", "2.37"},
    {"Zephyr Street", "Neon Paper", "Concrete Psalms", "2013", "Electronic", "3.49"},
    {"Lighthouse Keeper", "Josiah Wren", "Salt Roads", "1975", "Blues", "4.30"},
    {"Morning Ledger", "Halden Vey", "Longitude", "2007", "Ambient", "6.12"},
};

// Writes the bytes in binary mode, so the \r\n in ZEL.INI stays as written. It answers false when
// opening, writing every byte or closing fails; fclose still runs after a short write.
bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Writes the catalog definition, its settings, and a data file holding every song as an active
// entry, stopping with false at the first step that fails.
bool MakeCatalog(const std::string& dir) {
    FieldDefs defs{};
    CatalogHeader header{};
    struct Design {
        const char* name;
        int length;
        int type;
    };
    const Design design[] = {{"Title", 30, kKeyField}, {"Artist", 24, kKeyField}, {"Album", 30, kPlainField},
                             {"Year", 4, kPlainField}, {"Genre", 12, kPlainField}, {"Minutes", 6, kSumField}};
    // Every field first gets the default name "Line N" (1-based) and the plain type. The design
    // then overwrites the first six fields and the last field is renamed; fields outside the
    // design keep length 0 from the zeroed header.
    for (int k = 0; k < kFieldCount; ++k) {
        defs[static_cast<size_t>(k)].Name = "Line " + std::to_string(k + 1);
        defs[static_cast<size_t>(k)].Type = kPlainField;
    }
    for (size_t k = 0; k < std::size(design); ++k) {
        defs[k].Name = design[k].name;
        defs[k].Type = static_cast<int16_t>(design[k].type);
        header.FieldLength[k] = static_cast<int16_t>(design[k].length);
    }
    defs[kMaxFieldNo].Name = "Picture/Sound";
    header.FieldLength[kMaxFieldNo] = 40;  // carries the entries' picture and sound names
    // RecordLength comes from all the field lengths, so it is computed only after the last length
    // is set.
    header.RecordLength = static_cast<int16_t>(RecordLengthFor(header.FieldLength));
    // EntryCount is set before the header is written, so it matches the 32 songs written after it.
    header.EntryCount = static_cast<int32_t>(std::size(kSongs));
    // Names are cut to kFieldNameLength last, so a longer default or design name is shortened
    // rather than refused.
    for (auto& d : defs) d.Name = d.Name.substr(0, kFieldNameLength);
    if (!WriteCatalogDefinition(CatalogFilePath(dir, kSampleName, ""), defs, header)) return false;

    // WriteCatalogSettings is given only the name and the settings; the report name and the case
    // setting are placed in the globals first.
    CatalogSettings settings = NewCatalogSettings();
    settings.ReportSelected = 2;
    settings.PageNumbers = 2;
    gReportName = kSampleName;
    gCaseSensitive = false;
    if (!WriteCatalogSettings(kSampleName, settings)) return false;

    // A result of zero or below means the open failed.
    int f = OpenDataFile(CatalogFilePath(dir, kSampleName, ".DAT"), kModeBinary, 0);
    if (f <= 0) return false;
    bool ok = WriteHeader(f, header);
    // Entry numbers are 1-based: the first song becomes entry 1, the last becomes entry 32.
    int32_t number = 0;
    for (const Song& s : kSongs) {
        Entry e;
        e.Status = kActiveEntry;
        e.Field[0] = s.title;
        e.Field[1] = s.artist;
        e.Field[2] = s.album;
        e.Field[3] = s.year;
        e.Field[4] = s.genre;
        e.Field[5] = s.minutes;
        // Once a write fails, ok stays false and no further entry is written; CloseFile still runs
        // below.
        ok = ok && WriteEntry(e, header, ++number, f);
    }
    // CloseFile is called before ok is tested, so the file is closed even after a failed write.
    return CloseFile(f) && ok;
}

// Titles on, two columns of three fields and a blank fourth line between entries. Each
// item starts beyond the end of its left neighbour's title and text, as the designer
// requires.
bool MakeReportLayout() {
    RptLayout layout{};
    RptField header{};
    header.Width = 1;  // titles printed
    struct Place {
        int field, row, col, width;
    };
    // Each place is field, row, column, width: fields 0 to 2 sit at column 1 on rows 1 to 3, and
    // fields 3 to 5 at column 49 on the same rows.
    const Place places[] = {{0, 1, 1, 30}, {3, 1, 49, 4},  {1, 2, 1, 24},
                            {4, 2, 49, 12}, {2, 3, 1, 30}, {5, 3, 49, 6}};
    // Every item, placed or not, gets four lines, the fourth being the blank line between entries.
    for (RptField& item : layout) item.Lines = 4;
    for (const Place& p : places) {
        RptField& item = layout[static_cast<size_t>(p.field)];
        item.Row = static_cast<int16_t>(p.row);
        item.Col = static_cast<int16_t>(p.col);
        item.Width = static_cast<int16_t>(p.width);
    }
    return WriteReportFormat(kSampleName, layout, header);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-sample DIRECTORY\n");
        return 2;
    }
    std::error_code ec;
    // A missing directory is made with its parents; one that already exists is left as it is.
    std::filesystem::create_directories(argv[1], ec);
    // A relative or dotted argument becomes a plain absolute path, which is also what CurrentDB in
    // ZEL.INI names below.
    const std::string dir = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
    // If any one of these five files is present, the tool stops before anything is written; only
    // these names are checked.
    for (const char* name : {kIniFileName, kSharedSettingsFileName, "SONGS.DAT", "SONGS.SET", "SONGS.FMT"}) {
        if (FileExists(JoinPath(dir, name))) {
            std::fprintf(stderr, "zel-sample: %s already holds %s; nothing written\n", dir.c_str(), name);
            return 1;
        }
    }
    // Globals are reset and pointed at dir before any save, because SaveSharedSettings,
    // WriteCatalogSettings and WriteReportFormat are called here without a directory.
    ResetGlobals();
    gProgramDir = dir;
    gCatalogDir = dir;
    gIniPath = JoinPath(dir, kIniFileName);

    gSharedSettings.SecurityCode = kNoLockCode;
    // The settings text is blanks over its full size.
    std::memset(gSharedSettings.Text.data(), ' ', gSharedSettings.Text.size());
    // The steps run in order and stop at the first failure; the indexes are rebuilt last, after
    // the data file is written and closed.
    bool ok = SaveSharedSettings() && MakeCatalog(dir) && MakeReportLayout() && RebuildAllIndexes(dir, kSampleName);
    // The INI uses \r\n line ends and names the catalog by its full path without extension, with
    // search mode 1 and report destination 0.
    ok = ok && WriteText(gIniPath, "[Database]\r\nCurrentDB=" + CatalogFilePath(dir, kSampleName, "") +
                                       "\r\n[Search]\r\nSearchMode=1\r\n[Reports]\r\nReportDest=0\r\n");
    // Files are closed on success and on failure alike, before the exit status is chosen.
    CloseAllFiles();
    if (!ok) {
        std::fprintf(stderr, "zel-sample: could not write the sample into %s\n", dir.c_str());
        return 1;
    }
    std::printf("zel-sample: sample catalog %s written to %s\n", kSampleName, dir.c_str());
    return 0;
}
