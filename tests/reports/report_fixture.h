// A small shop catalog for the report tests: SHOP with Title (12, key), Artist (10),
// Price (8, sum) and Qty (10, key and sum, never placed), its entries held in memory and
// in the data file, a report layout, and a recording printer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/scripted_prompts.h"
#include "platform/scripted_printer.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "reports/reportsinks.h"
#include "reports/scripted_reportdialogs.h"
#include "reports/standardformat.h"
#include "storage/catalog.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

struct ShopEntry {
    int32_t number;
    Entry entry;
};

class ReportTest : public ZelTest {
protected:
    ReportTest() {
        SetNumberSeparators({",", "."});
        MakeTestCatalog(dir.path(), "SHOP",
                        {{"Title", 12, kKeyField}, {"Artist", 10}, {"Price", 8, kSumField}, {"Qty", 10, kKeySumField}},
                        {{"", "Ann", " 12.50", "16777216"},
                         {"Blue Moon", "Bob", "3e2", "1"},
                         {"Blue Moon", "Cy", "1,234.5", ""},
                         {"Red Sky At Night", "Dee Dee Ramone", "x", ""},
                         {"Red Sky At Night", "Eve", "", ""},
                         {"Zed", "Flo", "", ""}},
                        "SHOPLIST");
        gCatalogName = "SHOP";
        gDataFile = OpenCatalog(dir.path(), "SHOP");
        EXPECT_GT(gDataFile, 0);
        ReadCatalogSettings("SHOP", gSettings);
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            Entry e;
            ReadEntry(e, gHeader, n, gDataFile);
            entries.push_back({n, e});
        }
        UseLayout(ListLayout());
        RegisterPrinterSink();
        RegisterAsciiSink();
    }

    struct Item {
        int slot, row, col, width;
    };
    // A layout of the given items, lines per entry in every slot; titles on or off.
    static RptLayout Layout(const std::vector<Item>& items, int lines) {
        RptLayout l{};
        for (RptField& f : l) f.Lines = static_cast<int16_t>(lines);
        for (const Item& it : items) {
            l[it.slot].Row = static_cast<int16_t>(it.row);
            l[it.slot].Col = static_cast<int16_t>(it.col);
            l[it.slot].Width = static_cast<int16_t>(it.width);
        }
        return l;
    }
    // Title alone on line 1 (cut to 8), then entry number, artist and price on line 2.
    static RptLayout ListLayout() { return Layout({{0, 1, 1, 8}, {21, 2, 1, 6}, {1, 2, 8, 10}, {2, 2, 20, 8}}, 2); }
    void UseLayout(const RptLayout& l, bool titles = false) {
        gActiveLayout = l;
        gActiveLayoutHeader = RptField{};
        gActiveLayoutHeader.Width = titles ? 1 : 0;
    }

    // Runs the list of all entries (or the first n) to destination dest.
    int32_t RunTo(int dest, size_t n = 100) {
        gReportDest = dest;
        auto sink = MakeResultSink(dest);
        EXPECT_TRUE(sink);
        size_t k = 0;
        return RunList(*sink, [&](int32_t& number, Entry& e) {
            if (k >= n || k >= entries.size()) return false;
            number = entries[k].number;
            e = entries[k].entry;
            ++k;
            return true;
        });
    }

    std::vector<ShopEntry> entries;
    RecordingPrinter printer;
    ScriptedPrompts prompts;
    ScriptedReportDialogs dialogs;
};
