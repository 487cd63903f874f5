// Shared by the dBase III tests: a fixture with a fresh engine and a fixed short date
// format, and a builder of small .DBF files byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbase/dbfengine.h"
#include "support/testkit.h"

class DbfTest : public ZelTest {
protected:
    DbfTest() {
        DbfEngineReset();
        gShortDateFormat = "MM/dd/yy";
    }
    ~DbfTest() override { DbfEngineReset(); }
};

struct DbfFieldSpec {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

// The bytes of a dBase III file with these fields and records (each record the deletion
// flag and the field texts, exactly as stored), as another program writes it.
inline std::string DbfBytes(const std::vector<DbfFieldSpec>& fields, const std::vector<std::string>& records,
                            unsigned char version = 3, bool endMarker = true) {
    int recordLength = 1;
    for (const auto& f : fields) recordLength += f.length;
    int headerLength = 33 + 32 * static_cast<int>(fields.size());
    std::string b(32, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 96;
    b[2] = 7;
    b[3] = 29;
    uint32_t n = static_cast<uint32_t>(records.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(n >> (8 * i));
    b[8] = static_cast<char>(headerLength & 0xFF);
    b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    for (const auto& f : fields) {
        std::string d(32, '\0');
        d.replace(0, std::min<size_t>(f.name.size(), 11), f.name.substr(0, 11));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        b += d;
    }
    b += '\x0D';
    for (const auto& r : records) b += r;
    if (endMarker) b += '\x1A';
    return b;
}

// A definition table for DbfCreate: rows of {name, type, length, decimals}.
inline DbfFieldTable FieldTable(const std::vector<DbfFieldSpec>& fields) {
    DbfFieldTable t(fields.size() + 1, std::vector<Text>(5));
    t[0][0] = std::to_string(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        t[i + 1][1] = std::to_string(fields[i].decimals);
        t[i + 1][2] = std::to_string(fields[i].length);
        t[i + 1][3] = std::string(1, fields[i].type);
        t[i + 1][4] = fields[i].name;
    }
    return t;
}
