// The catalog of songs the search tests share: ten entries, entry 5 deleted, Title a key
// field, and the runs and checks those tests make.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogkit.h"
#include "entry/mainstate.h"
#include "entry/textscreen.h"
#include "platform/scripted_hourglass.h"
#include "platform/scripted_progress.h"
#include "recordingsink.h"
#include "search/criteria.h"
#include "search/runsearch.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/settings.h"
#include "testkit.h"

namespace {

using Lines = std::vector<CriteriaLine>;
using Numbers = std::vector<int32_t>;

// Entries in file order; their Title keys in index order are: "" (7), Love Me (4),
// Lovelorn (5, deleted), Lovely (2), Mellow (1), the three Midnight titles that share
// their first 24 bytes (8, 9, 10), Miller (6), Nash (3).
const std::vector<std::vector<std::string>> kSongs = {
    {"Mellow", "Ann"},
    {"Lovely", "Bob"},
    {"Nash", "Ann"},
    {"Love Me", "Ann"},
    {"Lovelorn", "Ann"},
    {"Miller", "Cy"},
    {"", "Bob"},
    {"Midnight Train To Georgia Bl", "Ann"},
    {"Midnight Train To Georgia Al", "Ann"},
    {"Midnight Train To Georgia Bz", "Ann"},
};
const std::vector<FieldSpec> kLayout = {{"Title", 30, kKeyField}, {"Artist", 16, kPlainField}};

// The active report layout, selected for the catalog, prints the Title alone, 30
// characters wide, on row 1.
inline void UseTitleLayout() {
    RptLayout layout{};
    for (RptField& f : layout) f.Lines = 1;
    layout[0].Row = layout[0].Col = 1;
    layout[0].Width = 30;
    gActiveLayout = layout;
    gReportName = "TITLES";
}

void SetList(std::array<CriteriaLine, kFieldCount>& list, int& count, const Lines& lines) {
    count = static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) list[i] = lines[i];
}

// Sets the starting and ending points in the open catalog, as the criteria dialog does.
inline void SetPoints(const Lines& start, const Lines& end) {
    SetList(gStartPoint, gStartPointCount, start);
    NotePointSet(kCriteriaStart);
    SetList(gEndPoint, gEndPointCount, end);
    NotePointSet(kCriteriaEnd);
}

class SearchTest : public ZelTest {
protected:
    SearchTest() {
        mSearchIndex = -1;
        ClearResultSinks();
        MakeSongs("SONGS", kSongs);
        OpenTestCatalog("SONGS");
        Entry e;
        ReadEntry(e, gHeader, 5, gDataFile);
        e.Status = kDeletedEntry;
        WriteEntry(e, gHeader, 5, gDataFile);
        // Deleted entries keep their keys, as an index rebuild makes them.
        EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
    }
    ~SearchTest() override {
        ClearResultSinks();
        mSearchIndex = -1;
    }

    void MakeSongs(const std::string& name, const std::vector<std::vector<std::string>>& entries) {
        MakeTestCatalog(dir.path(), name, kLayout, entries);
    }
    void OpenTestCatalog(const std::string& name) {
        if (gDataFile > 0) CloseFile(gDataFile);
        gCatalogName = name;
        gDataFile = OpenCatalog(gCatalogDir, name);
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings(name, gSettings);
    }
    // Links the entries of order into a sorted chain whose last entry is last; an order
    // that comes back to an entry ends in a cycle, and a number that is no entry (below 1
    // or past EntryCount) is written only as the link of the entry before it.
    void SetChain(const Numbers& order, int32_t last) {
        for (size_t i = 0; i < order.size(); ++i) {
            const bool again = std::find(order.begin(), order.begin() + static_cast<long>(i), order[i]) !=
                               order.begin() + static_cast<long>(i);
            if (again || order[i] < 1 || order[i] > gHeader.EntryCount) break;
            Entry e;
            ReadEntry(e, gHeader, order[i], gDataFile);
            e.PrevEntry = i == 0 ? order[i] : order[i - 1];
            e.NextEntry = i + 1 < order.size() ? order[i + 1] : order[i];
            WriteEntry(e, gHeader, order[i], gDataFile);
        }
        gSettings.Sorted = 1;
        gSettings.FirstSorted = order.front();
        gSettings.LastSorted = last;
    }
    void Criteria(const Lines& lines, int keyField = 0) {
        SetList(gSearchCriteria, gSearchCriteriaCount, lines);
        gKeyField = keyField;
    }
    // Runs a search to a recording destination; answers what it received.
    std::shared_ptr<SinkRecord> Run(int mode, int dest = kDestPrinter) {
        auto rec = InstallRecordingSink(dest);
        gReportDest = dest;
        gSearchMode = mode;
        RunSearch(screen);
        return rec;
    }
    // What every run leaves, whatever its end (scanned: it got as far as scanning).
    void ExpectRunEnded(bool scanned = true) {
        if (scanned) EXPECT_GT(screen.disabledCount, 0);  // disabled while it scanned
        EXPECT_TRUE(screen.windowEnabled);
        EXPECT_FALSE(gGaugeShown);
        EXPECT_FALSE(hourglass.busy);
    }

    TextScreen screen;
    ScriptedHourglass hourglass;
    ScriptedProgress progress;
};

// 2500 songs, "Song 0001" to "Song 2500"; only the last has the artist Zed.
class LongSearchTest : public SearchTest {
protected:
    LongSearchTest() {
        std::vector<std::vector<std::string>> songs;
        for (int i = 1; i <= 2500; ++i) {
            char title[16];
            std::snprintf(title, sizeof title, "Song %04d", i);
            songs.push_back({title, i == 2500 ? "Zed" : "Ann"});
        }
        MakeSongs("LONG", songs);
        OpenTestCatalog("LONG");
        EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
    }
    // Presses the gauge's Cancel at the n-th pump of the run.
    void CancelAtPump(int n) {
        auto pumps = std::make_shared<int>(0);
        msgs.OnPump([pumps, n] {
            if (++*pumps == n) gGaugeCancel = true;
        });
    }
};

}  // namespace
