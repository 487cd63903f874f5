/*
 * Tests for the quick-view grid. QuickViewRows builds one column per field in use, takes stored
 * entries as numbered rows while adding sum fields into gTotals, and writes an edited cell back
 * into the stored entry and its key index. Each test opens a catalog through the fixture and calls
 * Load before adding rows, and write-back tests need their rows added first. The last test drives
 * the same grid through the result sink, which fills rows until Full and hands the grid to a
 * registered callback on Close.
 */
#include <gtest/gtest.h>

#include "replacekit.h"
#include "search/quickview.h"
#include "search/resultsink.h"
#include "storage/faultpoints.h"

namespace {

class QuickViewTest : public CatalogTest {
protected:
    // Fields 0, 1 and 3 in use (field 2 has length 0); Title is a key field, Price a sum field.
    void OpenFourFields(const std::vector<std::vector<std::string>>& entries) {
        Open({{"Title", 12, kKeyField}, {"Artist", 30}, {"Gap", 0}, {"Price", 6, kSumField}}, entries);
        gSettings.QVColWidth = 8;
        gSettings.QVMaxLines = 2000;
    }
    // Entry n goes on grid row n, so row numbers and entry numbers agree in the write-back tests.
    void Fill(QuickViewRows& rows) {
        rows.Load();
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) ASSERT_TRUE(rows.AddQuickViewRow(n, Stored(n), n));
    }
};

}  // namespace

TEST_F(QuickViewTest, ColumnsAreTheFieldsInUseWithTheirWidths) {
    OpenFourFields({{"One", "Ann", "", "1.5"}});
    gFieldDefs[3].Name = "Price of item ";  // a name longer than the field widens its column
    QuickViewRows rows;
    rows.Load();
    ASSERT_EQ(rows.ColumnCount(), 3);
    struct Case {
        int field;
        int length;
        int width;
        const char* header;
    } cases[] = {{0, 12, 8, "Title"}, {1, 30, 8, "Artist"}, {3, 6, 13, "Price of item"}};
    for (int c = 1; c <= 3; ++c) {
        const Case& want = cases[c - 1];
        EXPECT_EQ(rows.Column(c).field, want.field) << c;
        EXPECT_EQ(rows.Column(c).length, want.length) << c;
        EXPECT_EQ(rows.Column(c).widthChars, want.width) << c;
        EXPECT_EQ(rows.Column(c).header, want.header) << c;
    }
}

TEST_F(QuickViewTest, RowsOutsideTheGridAreRefusedAndSumsAreAddedOncePerRow) {
    OpenFourFields({{"One", "Ann", "", "1.5"}, {"Two", "Bob", "", "x"}, {"Three", "Cy", "", "2.25kg"}});
    QuickViewRows rows;
    rows.Load();
    // Grid rows must lie from 1 to QVMaxLines (2000 here), so 0, -1 and 2001 fail and leave both
    // the row count and the Price total untouched.
    for (int32_t bad : {0, -1, 2001}) EXPECT_FALSE(rows.AddQuickViewRow(1, Stored(1), bad)) << bad;
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_EQ(gTotals[3], SumTotal{});
    for (int32_t n = 1; n <= 3; ++n) ASSERT_TRUE(rows.AddQuickViewRow(n + 10, Stored(n), n));
    EXPECT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.Cell(3, 1), "Three");
    EXPECT_EQ(rows.Cell(3, 3), "2.25kg");
    EXPECT_EQ(gQVEntryNos[3], 13);
    // Only "1.5" and "2.25kg" add, giving 1.5 + 2.25 = 3.75, and "x" adds nothing; Title is not a
    // sum field and keeps an empty total.
    EXPECT_EQ(gTotals[3].Exact(), "3.75");
    EXPECT_EQ(gTotals[0], SumTotal{});
    // Jumping straight to row 2000 raises the row count to 2000 and leaves the rows between empty.
    ASSERT_TRUE(rows.AddQuickViewRow(99, Stored(1), 2000));
    EXPECT_EQ(rows.RowCount(), 2000);
    EXPECT_EQ(rows.EntryNumber(2000), 99);
    EXPECT_EQ(rows.Cell(1999, 3), "");  // a row skipped on the way is empty and writes nothing
    EXPECT_FALSE(rows.WriteBack(1999, 1, "x"));
}

TEST_F(QuickViewTest, WriteBackChangesTheColumnsFieldKeepsTheStatusAndMovesTheKey) {
    OpenFourFields({{"One", "Ann", "", "1"}, {"Two", "Bob", "", "2"}});
    MarkDeleted(2);
    QuickViewRows rows;
    Fill(rows);
    EXPECT_TRUE(rows.WriteBack(1, 3, "9.5"));
    EXPECT_EQ(StoredText(1, 3), "9.5");
    // The stored field keeps its full length of 6, padded with spaces.
    EXPECT_EQ(Stored(1).Field[3], "9.5   ");
    EXPECT_TRUE(rows.WriteBack(2, 1, "Deux "));
    EXPECT_EQ(rows.Cell(2, 1), "Deux ");
    EXPECT_EQ(Stored(2).Status, kDeletedEntry);
    // Changing key field 0 refiles entry 2 under "Deux" even though the entry is marked deleted.
    EXPECT_EQ(Lookup(0, "Deux"), 2);
    // The whole index: a stale "Two" would file entry 2 twice.
    EXPECT_EQ(Indexed(0), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(StoredText(2, 1), "Bob");
}

TEST_F(QuickViewTest, AFailedWriteBackPutsTheOldKeyBackAndTheCellShowsTheStoredText) {
    OpenFourFields({{"One", "Ann", "", "1"}});
    QuickViewRows rows;
    Fill(rows);
    // Fault 1 fails a write with ENOSPC; the write-back must report exactly one message and
    // restore the cell, the stored text and the index to "One".
    ArmFault(1, FaultAction::Fail, ENOSPC);
    EXPECT_FALSE(rows.WriteBack(1, 1, "Zed"));
    DisarmFaults();
    EXPECT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(rows.Cell(1, 1), "One");
    EXPECT_EQ(StoredText(1, 0), "One");
    EXPECT_EQ(Lookup(0, "One"), 1);
    EXPECT_EQ(Indexed(0), std::vector<int32_t>{1});
}

TEST_F(QuickViewTest, ReadOnlyUseWritesNothing) {
    OpenFourFields({{"One", "Ann", "", "1"}});
    QuickViewRows rows;
    Fill(rows);
    // The digest is taken after Fill, so any write the refused write-back makes to CDS.DAT would
    // change it.
    const std::string before = FileDigest(dir / "CDS.DAT");
    gSharedSettings.SecurityCode = -1;
    EXPECT_FALSE(rows.WriteBack(1, 1, "Changed"));
    EXPECT_EQ(rows.Cell(1, 1), "One");
    EXPECT_EQ(FileDigest(dir / "CDS.DAT"), before);
}

TEST_F(QuickViewTest, TheSinkFillsRowsUpToTheLimitAndShowsOnlyWhatItFound) {
    OpenFourFields({{"One"}, {"Two"}, {"Three"}});
    gSettings.QVMaxLines = 2;
    int shown = 0;
    std::vector<int32_t> shownNumbers;
    RegisterQuickViewSink([&](QuickViewRows& rows) {
        ++shown;
        for (int r = 1; r <= rows.RowCount(); ++r) shownNumbers.push_back(rows.EntryNumber(r));
    });
    auto sink = MakeResultSink(kDestQuickView);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->Prepare());
    int32_t count = 0;
    // Full turns true once QVMaxLines (2) rows are in, so only entries 1 and 2 are output and
    // count stops at 2.
    for (int32_t n = 1; n <= 3 && !sink->Full(); ++n, ++count) ASSERT_TRUE(sink->Output(n, Stored(n)));
    EXPECT_EQ(count, 2);
    sink->Close(count);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownNumbers, (std::vector<int32_t>{1, 2}));

    for (bool empty : {true, false}) {  // nothing found: the grid is not shown
        auto none = MakeResultSink(kDestQuickView);
        ASSERT_TRUE(none->Prepare());
        if (empty)
            none->CloseEmpty();
        else
            none->Close(0);
    }
    EXPECT_EQ(shown, 1);
    // The maker is reset so the quick-view sink registered here does not carry into other tests.
    gResultSinkMakers[kDestQuickView] = nullptr;
}
