// A small catalog for the entry command tests: CDS with a 10-byte key field 0 ("Title"),
// a 20-byte plain field 1 and a 30-byte field 20 for the attachment names, open as the
// current catalog, with a screen in memory.
#pragma once

#include <vector>

#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "entry/navigation.h"
#include "entry/textscreen.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/text1252.h"
#include "support/testkit.h"

class EditingTest : public ZelTest {
protected:
    EditingTest() {
        mSearchIndex = -1;
        mPlayingSound.clear();
        gNextWalkers = {};
        gPrevWalkers = {};
        FieldDefs defs;
        CatalogHeader h;
        NewCatalogDefinition(dir.path(), "CDS", defs, h);
        defs[0] = {"Title", kKeyField};
        defs[1] = {"Artist", kPlainField};
        h.FieldLength[0] = 10;
        h.FieldLength[1] = 20;
        h.FieldLength[20] = 30;
        h.RecordLength = static_cast<int16_t>(RecordLengthFor(h.FieldLength));
        EXPECT_TRUE(WriteCatalogDefinition(dir / "CDS", defs, h));
        gCatalogName = "CDS";
        gDataFile = OpenCatalog(dir.path(), "CDS");
        EXPECT_GT(gDataFile, 0);
        ReadCatalogSettings("CDS", gSettings);
        EraseScreen(screen);
    }
    ~EditingTest() override { CloseHeldIndex(); }

    // Types a title and an artist on the screen and saves them as a new entry.
    void AddEntry(const Text& title, const Text& artist = "") {
        screen.SetFieldText(0, title);
        screen.SetFieldText(1, artist);
        ASSERT_TRUE(SaveEntry(screen));
    }
    void AddEntries(int n) {
        for (int i = 1; i <= n; ++i) AddEntry("T" + std::to_string(i), "A" + std::to_string(i));
    }
    Entry Stored(int32_t n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return e;
    }
    // Entry numbers in the title index, in key order.
    std::vector<int32_t> Indexed() {
        std::vector<int32_t> out;
        int h = OpenFieldIndex(0, "CDS", 0);
        int32_t n = FirstIndexKey(h);
        for (; n > 0; n = NextIndexKey(h)) out.push_back(n);
        CloseIndexFile(h);
        return out;
    }
    // The entry whose title key is exactly key, 0 when none.
    int32_t Lookup(const Text& key) {
        int h = OpenFieldIndex(0, "CDS", 0);
        int32_t n = FindIndexKey(h, key);
        CloseIndexFile(h);
        if (n > 0 && RTrim(Stored(n).Field[0]) != key) return 0;
        return n;
    }
    void ShowEntry(int32_t n) {
        gCurrentEntry = n;
        gNavMode = kNavEdit;
        ReadEntry(gEntry, gHeader, n, gDataFile);
        DisplayEntry(screen, gEntry);
    }

    TextScreen screen;
};
