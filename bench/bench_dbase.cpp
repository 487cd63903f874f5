// zel-bench commands for the dBase III engine: writing and reading a file of the benchmark
// layout (Artist 30, Title 40, Year 4, Price 8, Notes 64, Code 10, all character fields, as
// the export writes them).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "dbase/dbfengine.h"

namespace {

// Turns an engine status into its text and replaces CR and LF with spaces so the message stays on
// one stderr line. It answers BenchFail's status.
int DbfFailure(const char* step, int16_t status) {
    Text text;
    DbfErrorText(status, text);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return BenchFail(std::string(step) + ": " + text);
}

int DbfWrite(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: dbf-write FILE N");
    long long n = ArgNumber(args[1], "N");
    // The upper bound is the largest int32 value, while the loop counter itself is a long long.
    if (n < 0 || n > 2147483647LL) return BenchFail("N must be 0 to 2147483647");
    // The first row gives the number of field rows, 6. Each later row gives the width, type C and
    // name in its third to fifth places, in the order the values below are filled.
    DbfFieldTable defs = {{"6"},
                          {"", "0", "30", "C", "ARTIST"},
                          {"", "0", "40", "C", "TITLE"},
                          {"", "0", "4", "C", "YEAR"},
                          {"", "0", "8", "C", "PRICE"},
                          {"", "0", "64", "C", "NOTES"},
                          {"", "0", "10", "C", "CODE"}};
    // The timing covers creating the file, adding every record and the close that writes it out.
    auto start = std::chrono::steady_clock::now();
    int16_t h = 0, st = 0;
    DbfCreate(args[0], h, defs, 6, st);
    if (st != 0) return DbfFailure("create", st);
    // Seven slots for six fields: slot 0 is cleared for each record and slots 1 to 6 follow the
    // field table's order.
    std::vector<Text> values(7);
    for (long long i = 1; i <= n; ++i) {
        std::string num = std::to_string(i);
        values[0].clear();
        values[1] = "Artist " + num;
        values[2] = "Title of record " + num;
        // Example: i = 75 gives 1950 + 5 = "1955", so years stay between 1950 and 2019 and always
        // have four characters. The price for i = 75 is "75.99" and for i = 100 it is "0.99".
        values[3] = std::to_string(1950 + i % 70);
        values[4] = std::to_string(i % 100) + ".99";
        values[5] = "Notes for record " + num;
        values[6] = "C" + num;
        // fc and rec are set afresh before every call.
        int16_t fc = 6;
        int32_t rec = 0;
        DbfAddRecord(h, st, fc, values, rec);
        if (st != 0) return DbfFailure("add record", st);
    }
    DbfClose(h, st, 0);
    if (st != 0) return DbfFailure("close", st);
    std::printf("records=%lld\nelapsed_ms=%lld\n", n, ElapsedMs(start));
    return 0;
}

int DbfRead(const BenchArgs& args) {
    if (args.size() != 1) return BenchFail("usage: dbf-read FILE");
    auto start = std::chrono::steady_clock::now();
    std::string name = args[0];
    int16_t h = 0, st = 0, type = 3;
    DbfOpen(h, st, name, type, 4);
    if (st != 0) return DbfFailure("open", st);
    int16_t fields = 0, rl = 0;
    bool memo = false;
    int32_t count = 0;
    Text date;
    // The header supplies the record count that bounds the read loop and the field count that is
    // printed at the end.
    DbfGetInfo(h, st, type, memo, count, fields, rl, date);
    if (st != 0) return DbfFailure("header", st);
    Text record;
    long long bytes = 0;
    // Records are numbered from 1. bytes adds up the length of each record as the engine returns
    // it.
    for (int32_t i = 1; i <= count; ++i) {
        int32_t n = i;
        DbfReadRecord(h, st, n, record);
        if (st != 0) return DbfFailure("read record", st);
        bytes += static_cast<long long>(record.size());
    }
    // Unlike in dbf-write, the close status is not checked here.
    DbfClose(h, st, 0);
    std::printf("records=%d\nfields=%d\nbytes=%lld\nelapsed_ms=%lld\n", count, fields, bytes, ElapsedMs(start));
    return 0;
}

ZEL_BENCH_COMMAND("dbf-write", "FILE N", DbfWrite);
ZEL_BENCH_COMMAND("dbf-read", "FILE", DbfRead);

}  // namespace
