// Pieces shared by the commands that rewrite a whole catalog: the new files written beside
// the old ones and put in place together, new key indexes among them, a plain file copy,
// and checking and opening a catalog other than the open one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/replacefiles.h"

// New files that are to take the place of a catalog's files together. The temporaries
// that are not put in place are removed when the object goes.
class PendingReplace {
public:
    PendingReplace() = default;
    ~PendingReplace();
    PendingReplace(const PendingReplace&) = delete;
    PendingReplace& operator=(const PendingReplace&) = delete;

    // A fresh empty file beside target that is to replace it; "" after telling the user.
    std::string Add(const std::string& target);
    // Puts every new file in place (ReplaceFilesTogether); false after telling the user.
    bool Commit();

private:
    std::vector<FileSwap> swaps_;
    bool done_ = false;
};

// The key fields of defs, in field order.
std::vector<int> KeyFieldsOf(const FieldDefs& defs);

// New index files for the given fields of catalog name in dir, among files: one beside
// each field's index file, holding the keys of entries 1 to header.EntryCount of the new
// data file at dataPath, laid out by header. Entries 1 to kept are those the old index
// files hold already: when few entries follow them, an old index file that holds one key
// per kept entry is copied and given the keys of the others, which is faster than
// building the index anew from all entries (as it is built otherwise). progress (may be
// empty) is asked now and then with how far the indexes are, counted in entries of the new
// data file; answering false cancels. Answers false after telling the user, or without a
// word when cancelled; the new files are then thrown away with the rest of files.
bool WriteNewIndexes(PendingReplace& files, const std::string& dir, const Text& name, const std::vector<int>& fields,
                     const std::string& dataPath, const CatalogHeader& header, int32_t kept = 0,
                     const std::function<bool(int32_t done)>& progress = {});

// Writes the bytes of the file at from into the file at to (created or emptied first), in
// blocks; false after telling the user.
bool CopyFileBytes(const std::string& from, const std::string& to);

// True when the catalog's definition and data files, those that exist, can be opened for
// reading; otherwise the failed open has told the user why.
bool CatalogFilesOpen(const std::string& dir, const Text& name);

// The message Select gives for a catalog that it cannot open.
inline constexpr const char* kCatalogNotOpenedText = "The default catalog is invalid or missing. No catalog selected.";

// OpenCatalog's checks on catalog name in dir, before a command touches it: true when
// OpenCatalog would open it. Otherwise the user is told as Select tells it (the "not
// compatible" window for a damaged or older catalog, then kCatalogNotOpenedText), except
// that a file that is there but cannot be opened is told by the open alone. Nothing is
// written, and the open catalog's layout in memory stays as it is.
bool CatalogUsable(const std::string& dir, const Text& name);

// Opens catalog name in dir through OpenCatalog's checks into defs and header, leaving the
// open catalog's gFieldDefs and gHeader as they are. Answers the file number, 0 when the
// catalog was not opened (a missing or empty definition or data file shows "Error loading
// catalog " and the name; a file that cannot be opened shows the open's message alone; the
// other refusals are told by OpenCatalog).
int OpenCatalogAside(const std::string& dir, const Text& name, FieldDefs& defs, CatalogHeader& header);
