// Memo, macro and report layout files, and the Alt-key table.
#include <gtest/gtest.h>

#include "storage/catalog.h"
#include "storage/macrofile.h"
#include "storage/mbf.h"
#include "storage/memofile.h"
#include "storage/reportfile.h"
#include "testkit.h"

namespace {

// Every side file is named after gCatalogName, so this fixture's files are CD.MEM, CD.MCR and so
// on.
class SideFilesTest : public ZelTest {
protected:
    SideFilesTest() { gCatalogName = "CD"; }
};

// The memo file holds 1420-byte records: 10+1410 and 14+1406 bytes here. Record n starts at
// (n-1)*1420, and trailing spaces are cut while an inner CR LF stays. Record 0, a negative record,
// record 3 (past the 2840 bytes) and a huge number all give "".
TEST_F(SideFilesTest, MemoRecords) {
    std::string mem = std::string("Ten chars!") + std::string(1410, ' ');
    mem += std::string("Second\r\nline  ") + std::string(1406, ' ');
    WriteFileBytes(dir / "CD.MEM", mem);
    struct Case { int32_t record; Text want; } cases[] = {
        {1, "Ten chars!"}, {2, "Second\r\nline"}, {0, ""}, {-4, ""}, {3, ""}, {16777216, ""}};
    for (const auto& c : cases) {
        gEntry.MemoRecord = c.record;
        EXPECT_EQ(ReadMemo(), c.want) << c.record;
    }
}

// The file is 30 slots of 70 bytes, 2100 in all. Text is cut to 68 bytes and padded with spaces,
// and bytes 68-69 of slot 0 hold the int16 2. Reading back strips the padding, so the 70 'M's
// return as 68 and an unset slot as "".
TEST_F(SideFilesTest, MacroSlots) {
    gMacro[0] = std::string(70, 'M');
    gMacro[29] = "last";
    ASSERT_TRUE(WriteMacros());
    std::string b = ReadFileBytes(dir / "CD.MCR");
    ASSERT_EQ(b.size(), 2100u);
    EXPECT_EQ(b.substr(0, 68), std::string(68, 'M'));
    EXPECT_EQ(GetInt16(b.data() + 68), 2);
    EXPECT_EQ(b.substr(70, 68), std::string(68, ' '));
    EXPECT_EQ(b.substr(29 * 70, 6), "last  ");
    gMacro = {};
    ReadMacros();
    EXPECT_EQ(gMacro[0], std::string(68, 'M'));
    EXPECT_EQ(gMacro[1], "");
    EXPECT_EQ(gMacro[29], "last");
}

// Digits 1-9 take slots 0-8 and 0 takes slot 9. Letters take slots 10-28 in alphabetical order,
// while E, F, H, O, R, U and V get -1.
TEST(AltKeys, Table) {
    InitAltKeyTable();
    EXPECT_EQ(gDigitSlot[1], 0);
    EXPECT_EQ(gDigitSlot[5], 4);
    EXPECT_EQ(gDigitSlot[9], 8);
    EXPECT_EQ(gDigitSlot[0], 9);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int slots[] = {10, 11, 12, 13, -1, -1, 14, -1, 15, 16, 17, 18, 19,
                         20, -1, 21, 22, -1, 23, 24, -1, -1, 25, 26, 27, 28};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(gLetterSlot[i], slots[i]) << letters[i];
}

// LIST.FMT is 23 records of 12 bytes, 276 in all: 22 layout slots, then the header at offset 264.
// Each record holds two chars, then Width at 2, Row at 4, Col at 6 and Lines at 8, low byte first,
// then two reserved chars.
TEST_F(SideFilesTest, ReportLayouts) {
    RptLayout layout{};
    RptField header{};
    for (auto& f : layout) f.Lines = 1;
    layout[0].Lines = 3;
    layout[7] = {{'a', 'b'}, 12, 2, 40, 1, {'c', 'd'}};
    header.Width = 1;
    ASSERT_TRUE(WriteReportFormat("LIST", layout, header));
    // The write also changes the caller's layout, copying slot 0's Lines into every slot.
    EXPECT_EQ(layout[7].Lines, 3);  // every slot takes slot 0's line count
    std::string b = ReadFileBytes(dir / "LIST.FMT");
    ASSERT_EQ(b.size(), 276u);
    EXPECT_EQ(b.substr(84, 12), std::string("ab\x0c\x00\x02\x00\x28\x00\x03\x00" "cd", 12));
    for (int i = 0; i < 22; ++i) EXPECT_EQ(GetInt16(b.data() + 12 * i + 8), 3);

    RptLayout back{};
    RptField hb{};
    ASSERT_TRUE(ReadReportFormat("LIST", back, hb));
    EXPECT_EQ(back[7].Col, 40);
    EXPECT_EQ(back[7].Reserved2[1], 'd');
    EXPECT_EQ(hb.Width, 1);

    // Refused, leaving the caller's layout and header as they were: a slot whose Lines,
    // Row, Col or Width lies outside what output can place.
    struct Bad { const char* what; int record; int offset; int16_t value; } bad[] = {
        {"Lines 0 in record 5", 5, 8, 0},  {"Lines 22", 22, 8, 22},  {"Row 22", 3, 4, 22},
        {"Row -1", 1, 4, -1},              {"Col 256", 9, 6, 256},   {"Col -1", 22, 6, -1},
        {"Width 256", 8, 2, 256},          {"Width -1", 2, 2, -1},
    };
    // Records here are numbered from 1, so a field's offset is 12*(record-1) plus its offset
    // within the record.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        std::string damaged = b;
        PutInt16(damaged.data() + 12 * (c.record - 1) + c.offset, c.value);
        WriteFileBytes(dir / "BAD.FMT", damaged);
        RptLayout kept{};
        // Values are set before the read so that a refused read can be shown to write nothing into
        // the caller's layout or header.
        kept[6].Col = 99;
        RptField keptHeader{};
        keptHeader.Width = 7;
        EXPECT_FALSE(ReadReportFormat("BAD", kept, keptHeader));
        EXPECT_EQ(kept[0].Lines, 0);
        EXPECT_EQ(kept[6].Col, 99);
        EXPECT_EQ(keptHeader.Width, 7);
    }
    // Bounds themselves are accepted, and the header slot is not checked.
    std::string edges = b;
    PutInt16(edges.data() + 12 * 1 + 4, 21);
    PutInt16(edges.data() + 12 * 1 + 6, 255);
    PutInt16(edges.data() + 12 * 1 + 2, 255);
    PutInt16(edges.data() + 12 * 22 + 8, 0);
    WriteFileBytes(dir / "EDGES.FMT", edges);
    EXPECT_TRUE(ReadReportFormat("EDGES", back, hb));
    EXPECT_EQ(back[1].Col, 255);
    // An empty file, a missing file and a name with a path part are all refused, and none of them
    // shows a message.
    WriteFileBytes(dir / "EMPTY.FMT", "");
    EXPECT_FALSE(ReadReportFormat("EMPTY", back, hb));
    EXPECT_FALSE(ReadReportFormat("NONE", back, hb));
    EXPECT_FALSE(ReadReportFormat("../LIST", back, hb));
    EXPECT_TRUE(msgs.shown.empty());
}

}  // namespace
