// Opens arbitrary bytes as a dBase III file and reads its description and every record.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dbase/dbfengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id in the name keeps parallel fuzz processes off each other's file. Being
    // static, the path is built once per process.
    static const std::string path = "/tmp/zel-fuzz-dbf-" + std::to_string(::getpid()) + ".DBF";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    // An empty input still leaves an empty file to open.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    DbfEngineReset();
    gShortDateFormat = "MM/dd/yy";
    // The same bytes are opened once in mode 4 and once in mode 3.
    for (int16_t mode : {int16_t(4), int16_t(3)}) {
        std::string name = path;
        int16_t h = 0, st = 0, type = 3;
        DbfOpen(h, st, name, type, mode);
        // A nonzero status means the open failed, and that mode is skipped.
        if (st != 0) continue;
        int16_t fields = 0, rl = 0;
        bool memo = false;
        int32_t count = 0;
        Text date;
        DbfGetInfo(h, st, type, memo, count, fields, rl, date);
        // Field numbers run from 1 to the count that DbfGetInfo reported.
        for (int16_t i = 1; i <= fields; ++i) {
            int16_t n = i, len = 0, dec = 0;
            Text fname, ftype;
            DbfGetFieldInfo(h, st, n, fname, ftype, len, dec);
        }
        Text rec;
        // Reads records until the status turns nonzero, whether at the end of the file or on an
        // error.
        for (;;) {
            int32_t n = 0;
            DbfReadRecord(h, st, n, rec);
            if (st != 0) break;
        }
        DbfClose(h, st, 0);
    }
    ::unlink(path.c_str());
    return 0;
}
