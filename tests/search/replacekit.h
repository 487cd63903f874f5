// A small catalog for the replace and quick-view tests, written through the storage
// routines with its key indexes built, open as the current catalog.
#pragma once

#include <string>
#include <vector>

#include "entry/textscreen.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

class CatalogTest : public ZelTest {
protected:
    // Makes catalog CDS from the fields and entries and opens it.
    void Open(const std::vector<FieldSpec>& fields, const std::vector<std::vector<std::string>>& entries) {
        MakeTestCatalog(dir.path(), "CDS", fields, entries);
        ASSERT_TRUE(RebuildAllIndexes(dir.path(), "CDS"));
        Reopen();
    }
    // Closes the catalog and its index files.
    void Close() {
        InitIndexes();
        CloseAllFiles();
        gDataFile = 0;
        gCatalogName.clear();
    }
    void Reopen() {
        gCatalogName = "CDS";
        gDataFile = OpenCatalog(gCatalogDir, gCatalogName);
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings(gCatalogName, gSettings);
    }
    Entry Stored(int32_t n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return e;
    }
    Text StoredText(int32_t n, int field) { return RTrim(Stored(n).Field[static_cast<size_t>(field)]); }
    void MarkDeleted(int32_t n) {
        Entry e = Stored(n);
        e.Status = kDeletedEntry;
        ASSERT_TRUE(WriteEntry(e, gHeader, n, gDataFile));
    }
    // The entry filed under exactly key in the field's index, 0 when none.
    int32_t Lookup(int field, const Text& key) {
        int h = OpenFieldIndex(field, "CDS", 0);
        int32_t n = FindIndexKey(h, key);
        CloseIndexFile(h);
        if (n > 0 && RTrim(Stored(n).Field[static_cast<size_t>(field)]).substr(0, 24) != key) return 0;
        return n;
    }
    // Entry numbers in the field's index, in key order.
    std::vector<int32_t> Indexed(int field) {
        std::vector<int32_t> out;
        int h = OpenFieldIndex(field, "CDS", 0);
        for (int32_t n = FirstIndexKey(h); n > 0; n = NextIndexKey(h)) out.push_back(n);
        CloseIndexFile(h);
        return out;
    }

    TextScreen screen;
};
