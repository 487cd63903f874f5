// Shared pieces of the whole-catalog rewrite tests: catalogs with statuses, links and memo
// numbers, the open catalog, and a snapshot of what a catalog holds (header, entries,
// definition file bytes and the order of each key index) to compare before and after.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entry/mainstate.h"
#include "entry/textscreen.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

struct KitEntry {
    std::vector<std::string> texts;
    int32_t status = kActiveEntry;
    int32_t next = 0, prev = 0, memo = 0;
};

// Writes catalog name in dir with these fields and entries (statuses and links as given),
// and builds its key indexes.
inline void MakeKitCatalog(const std::string& dir, const std::string& name, const std::vector<FieldSpec>& fields,
                           const std::vector<KitEntry>& entries) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& e : entries) texts.push_back(e.texts);
    MakeTestCatalog(dir, name, fields, texts);
    FieldDefs defs;
    CatalogHeader h;
    LoadCatalogDefinition(dir, name, defs, h);
    int f = OpenDataFile(JoinPath(dir, name + ".DAT"), kModeBinary, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry e;
        ReadEntry(e, h, static_cast<int32_t>(i + 1), f);
        e.Status = entries[i].status;
        e.NextEntry = entries[i].next;
        e.PrevEntry = entries[i].prev;
        e.MemoRecord = entries[i].memo;
        WriteEntry(e, h, static_cast<int32_t>(i + 1), f);
    }
    CloseFile(f);
    const std::string saved = gCatalogDir;
    gCatalogDir = dir;
    RebuildAllIndexes(dir, name);
    gCatalogDir = saved;
}

// Opens name in gCatalogDir as the current catalog.
inline bool OpenAsCurrent(const std::string& name) {
    gCatalogName = name;
    gDataFile = OpenCatalog(gCatalogDir, name);
    if (gDataFile > 0) ReadCatalogSettings(name, gSettings);
    return gDataFile > 0;
}

// One line per entry: status, links, memo and the right-trimmed field texts.
inline std::vector<std::string> EntryLines(const std::string& dir, const std::string& name) {
    std::vector<std::string> lines;
    FieldDefs defs;
    CatalogHeader h;
    LoadCatalogDefinition(dir, name, defs, h);
    int f = OpenDataFile(JoinPath(dir, name + ".DAT"), kModeBinary, 0);
    for (int32_t n = 1; n <= h.EntryCount; ++n) {
        Entry e;
        ReadEntry(e, h, n, f);
        std::string line = std::to_string(e.Status) + " " + std::to_string(e.NextEntry) + "/" +
                           std::to_string(e.PrevEntry) + "/" + std::to_string(e.MemoRecord);
        for (int k = 0; k < kFieldCount; ++k)
            if (h.FieldLength[static_cast<size_t>(k)] > 0) line += "|" + e.Field[static_cast<size_t>(k)];
        lines.push_back(line);
    }
    CloseFile(f);
    return lines;
}

// Entry numbers of field's index in key order, with their keys ("" when it does not open).
inline std::string IndexOrder(const std::string& dir, const std::string& name, int field) {
    const std::string saved = gCatalogDir;
    gCatalogDir = dir;
    std::string out;
    int h = -1;
    if (FileExists(JoinPath(dir, IndexFileName(field, name)))) h = OpenFieldIndex(field, name, 0);
    for (int32_t n = h >= 0 ? FindIndexKey(h, "") : 0; n > 0; n = NextIndexKey(h)) out += std::to_string(n) + " ";
    if (h >= 0) CloseIndexFile(h);
    gCatalogDir = saved;
    return out;
}

// What a catalog holds, as a reader finds it after opening it.
struct CatalogSnapshot {
    int32_t count = -1;
    std::vector<int16_t> lengths;
    std::vector<std::string> entries;
    std::string set;
    std::vector<std::string> indexes;
    bool operator==(const CatalogSnapshot&) const = default;
};

inline CatalogSnapshot TakeSnapshot(const std::string& dir, const std::string& name, const std::vector<int>& keyFields) {
    CatalogSnapshot s;
    FieldDefs defs;
    CatalogHeader h;
    const FieldDefs savedDefs = gFieldDefs;
    const CatalogHeader savedHeader = gHeader;
    int f = OpenCatalog(dir, name);  // finishes what an interrupted run left
    if (f > 0) CloseFile(f);
    gFieldDefs = savedDefs;
    gHeader = savedHeader;
    LoadCatalogDefinition(dir, name, defs, h);
    s.count = h.EntryCount;
    s.lengths.assign(h.FieldLength.begin(), h.FieldLength.end());
    s.entries = EntryLines(dir, name);
    s.set = ReadFileBytes(JoinPath(dir, name + ".SET"));
    for (int k : keyFields) s.indexes.push_back(IndexOrder(dir, name, k));
    return s;
}

// Files of dir whose names mark them as temporaries of a replacement.
inline std::vector<std::string> LeftoverTemps(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.find(".~") != std::string::npos || n.find(".new") != std::string::npos) out.push_back(n);
    }
    return out;
}

// Catalogs that OpenCatalog refuses, each spoiled from a sound catalog of one entry whose
// record length is 54. wrongWindow: the refusal shows the "not compatible" window; listed:
// both files are there, so the catalog manager lists it.
struct RefusedCatalog {
    const char* what;
    bool wrongWindow;
    bool listed;
    std::function<void(const std::string& dat, const std::string& set)> spoil;
};

inline std::vector<RefusedCatalog> RefusedCatalogs() {
    const auto patch = [](const std::string& path, size_t at, const std::string& bytes) {
        std::string b = ReadFileBytes(path);
        b.replace(at, bytes.size(), bytes);
        WriteFileBytes(path, b);
    };
    return {
        {"an older format", true, true, [=](const std::string& dat, const std::string&) { patch(dat, 54, std::string(4, '\0')); }},
        {"a record length that does not fit", true, true,
         [=](const std::string& dat, const std::string&) { patch(dat, 46, std::string("\x37\0", 2)); }},
        {"entries missing from the data file", true, true,
         [=](const std::string& dat, const std::string&) {
             char count[4];
             PutMbf(count, 3.0f);
             patch(dat, 0, std::string(count, 4));
         }},
        {"a definition file cut short", true, true,
         [](const std::string&, const std::string& set) { std::filesystem::resize_file(set, 200); }},
        {"an empty data file", true, true, [](const std::string& dat, const std::string&) { WriteFileBytes(dat, ""); }},
        {"no definition file", false, false, [](const std::string&, const std::string& set) { std::filesystem::remove(set); }},
    };
}

// Every file of dir with its digest, in name order.
inline std::vector<std::string> DirectoryDigests(const std::string& dir) {
    std::vector<std::string> d;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        d.push_back(e.path().filename().string() + " " + FileDigest(e.path().string()));
    std::sort(d.begin(), d.end());
    return d;
}
