// Catalogs for the sort tests: random entries over ten fields, opened as the current
// catalog, and the order a sort must give them, worked out here the plain way.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "maintenance/sortcatalog.h"
#include "platform/scripted_progress.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

class SortTest : public ZelTest {
protected:
    // Field k is called "F<k>"; fields 0 and 3 are longer than a key, 1 and 4 key fields.
    static std::vector<FieldSpec> TenFields() {
        const int lengths[] = {30, 8, 3, 26, 2, 12, 1, 4, 6, 28};
        std::vector<FieldSpec> f;
        for (int k = 0; k < 10; ++k) f.push_back({"F" + std::to_string(k), lengths[k], k == 1 || k == 4 ? kKeyField : kPlainField});
        return f;
    }

    // Texts that tie, differ in case or accent, run past 24 bytes or end in blanks.
    static std::vector<std::vector<std::string>> RandomEntries(std::mt19937& rng, int n) {
        const std::vector<std::string> pool = {
            "", "a", "A", "ab", "AB ", "b", "\xE9t\xE9", "\xC9T\xC9", "\xFF", "\x9F", "y", "Y  ", "z",
            "abcdefghijklmnopqrstuvwxA", "ABCDEFGHIJKLMNOPQRSTUVWXb", "abcdefghijklmnopqrstuvwx", "same", "Same  "};
        std::vector<std::vector<std::string>> entries(static_cast<size_t>(n));
        for (auto& e : entries)
            for (int k = 0; k < 10; ++k) e.push_back(pool[rng() % (k % 3 == 2 ? 4 : pool.size())]);
        return entries;
    }

    void OpenTestCatalog(const std::vector<std::vector<std::string>>& entries, const std::vector<int32_t>& deleted = {}) {
        MakeTestCatalog(dir.path(), "SONGS", TenFields(), entries);
        gCatalogName = "SONGS";
        gDataFile = OpenCatalog(dir.path(), "SONGS");
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings("SONGS", gSettings);
        for (int32_t d : deleted) {
            Entry e;
            ReadEntry(e, gHeader, d, gDataFile);
            e.Status = kDeletedEntry;
            WriteEntry(e, gHeader, d, gDataFile);
        }
    }

    Entry Stored(int32_t n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return e;
    }

    // The order of a level: entries by the keys of that level and the ones after it, folded
    // by the tests' own table, then by entry number.
    std::vector<int32_t> ExpectedOrder(const std::vector<int>& levels, size_t from = 0) {
        std::vector<std::pair<std::vector<Text>, int32_t>> rows;
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            Entry e = Stored(n);
            std::vector<Text> keys;
            for (size_t k = from; k < levels.size(); ++k) keys.push_back(ModelFold1252(NdxKey(e.Field[static_cast<size_t>(levels[k])])));
            rows.push_back({keys, n});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<int32_t> order;
        for (auto& r : rows) order.push_back(r.second);
        return order;
    }

    // The entries of a field's index file in key order, walked through the engine.
    std::vector<int32_t> IndexWalk(int field) {
        std::vector<int32_t> out;
        int h = -1;
        if (OpenNDX(h, JoinPath(gCatalogDir, IndexFileName(field, gCatalogName)), 0) != kNdxOk) return {-1};
        int32_t e = 0;
        for (int rc = GetFirst(h, e); rc == kNdxOk; rc = GetNext(h, e)) out.push_back(e);
        CloseNDX(h);
        return out;
    }
    bool IndexExists(int field) { return FileExists(JoinPath(gCatalogDir, IndexFileName(field, gCatalogName))); }

    // The chain from FirstSorted along NextEntry, checked against PrevEntry on the way.
    std::vector<int32_t> Chain(const CatalogSettings& s) {
        std::vector<int32_t> out;
        int32_t prev = s.FirstSorted;
        for (int32_t n = s.FirstSorted; n >= 1 && n <= gHeader.EntryCount && out.size() <= static_cast<size_t>(gHeader.EntryCount);) {
            Entry e = Stored(n);
            EXPECT_EQ(e.PrevEntry, prev) << "entry " << n;
            out.push_back(n);
            if (e.NextEntry == n) break;
            prev = n;
            n = e.NextEntry;
        }
        return out;
    }

    CatalogSettings SettingsOnDisk() {
        CatalogSettings s;
        ReadCatalogSettings(gCatalogName, s);
        return s;
    }
    std::string DataPath() { return dir / "SONGS.DAT"; }
    std::string SetPath() { return dir / "SONGS.SET"; }

    ScriptedProgress progress;
};
