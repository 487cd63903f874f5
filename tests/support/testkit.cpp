#include "testkit.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "dbase/dbfengine.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/ndx.h"

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zeltest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string FileDigest(const std::string& path) {
    if (!std::filesystem::exists(path)) return "";
    // FNV-1a over the bytes, with the size: enough to show that a file did not change.
    std::string bytes = ReadFileBytes(path);
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
    std::ostringstream s;
    s << bytes.size() << ":" << std::hex << h;
    return s.str();
}

std::string FixturePath(const std::string& name) { return std::string(ZEL_FIXTURES) + "/" + name; }

ZelTest::ZelTest() {
    InitIndexes();
    CloseAllFiles();
    ResetGlobals();
    DbfEngineReset();
    gProgramDir = dir.path();
    gCatalogDir = dir.path();
    gIniPath = dir / "ZEL.INI";
}

ZelTest::~ZelTest() {
    // A test that stopped half way leaves nothing armed for the next one.
    DisarmFaults();
    RecordFaultOps(false);
    InitIndexes();
    CloseAllFiles();
    ResetGlobals();
    DbfEngineReset();
}

void DecimalCommaNumbers::SetUp() {
    // Non-fatal on purpose: a fatal failure here would mark the cases skipped, not failed.
    EXPECT_NE(std::setlocale(LC_NUMERIC, kLocale), nullptr) << kLocale << " is missing: run tools/install-deps";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

void DecimalCommaNumbers::TearDown() { std::setlocale(LC_NUMERIC, "C"); }

unsigned char ModelCapital1252(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;       // sharp s, micro, the division sign and the rest have no capital
    }
}

std::string ModelFold1252(const std::string& s) {
    std::string f = s;
    for (char& c : f) c = static_cast<char>(ModelCapital1252(static_cast<unsigned char>(c)));
    return f;
}
