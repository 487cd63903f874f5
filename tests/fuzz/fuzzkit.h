// Shared by the fuzz targets: one scratch directory for the whole run, program-wide
// state pointed at it, and a silent message seam.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "storage/fileio.h"
#include "storage/globals.h"

inline const std::string& FuzzDir() {
    static const std::string dir = [] {
        std::string tmpl = "/tmp/zelfuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return dir;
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
