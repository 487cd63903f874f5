// Import of a dBase III file into a new catalog: the first 20 dBase fields become the
// catalog's fields (name and length as stored, plain fields), each dBase record an active
// entry of the same number. Texts are copied as they stand in the record; a date field of
// eight digits becomes mm/dd/yy in the engine's date style. The dBase file is only read.
//
// The catalog is built in a staging folder inside the catalog directory and moved into
// place when every record is written (NAME.SET, then NAME.DAT), so an interrupted or
// failed import leaves no NAME.DAT, or the whole catalog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbase/dbfengine.h"
#include "storage/globals.h"

// Field list of OpenDbf3: row 0 column 0 the field count; row i: column 2 length, column 3
// type letter, column 4 name.
using DbfFieldList = std::vector<std::vector<Text>>;

// Opens the dBase file read-only and describes it. A file whose record count is negative
// or above 16,777,216, or whose records are longer than the engine reads, is refused like
// a file that cannot be opened: handle -1, counts 0, one message. A file that ends before
// the last record of its count gives the records it holds whole, after one message that
// says where it ends.
void OpenDbf3(const std::string& path, int16_t& handle, DbfFieldList& fields, int32_t& recordCount);
// Reads record recNo into field texts (values[0] the record as stored); status 0, or the
// code of the failure with the fields read before it.
void ReadDbf3Fields(int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<Text>& values, int32_t recNo);
// Creates the catalog catalogName in catalogDir from the dBase file. When the file cannot be
// opened (the reader refuses it), or a record cannot be read or written, the failure is
// told and then that the catalog was not made; no file of the catalog is left.
void ImportDbf3(const std::string& dbfPath, const Text& catalogName, const std::string& catalogDir);
