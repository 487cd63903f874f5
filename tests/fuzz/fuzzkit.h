// Shared by the fuzz targets: one scratch directory for the whole run, removed with its
// contents when the run ends, and program-wide state pointed at it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/fileio.h"
#include "storage/globals.h"

class FuzzScratch {
public:
    FuzzScratch() {
        path = "/tmp/zelfuzz-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~FuzzScratch() {
        CloseAllFiles();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

inline const std::string& FuzzDir() {
    static const FuzzScratch scratch;
    return scratch.path;
}

inline void FuzzReset() {
    CloseAllFiles();
    ResetGlobals();
    gProgramDir = FuzzDir();
    gCatalogDir = FuzzDir();
    gIniPath = FuzzDir() + "/ZEL.INI";
}

inline void FuzzWrite(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(FuzzDir() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
