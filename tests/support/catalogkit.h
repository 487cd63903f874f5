// Small catalogs for tests, written through the storage routines.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

struct FieldSpec {
    std::string name;
    int length = 0;
    int type = kPlainField;
};

// Writes catalog NAME into dir: definition, settings (reportName "" = none) and the
// entries (each a list of field texts from field 0; status active unless given).
void MakeTestCatalog(const std::string& dir, const std::string& name, const std::vector<FieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& entries, const std::string& reportName = "");
// Writes a ZEL.INI into dir with the given lines (CR LF endings).
void WriteIni(const std::string& dir, const std::vector<std::string>& lines);
