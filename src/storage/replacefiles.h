// Replacing several files of a catalog together, so that a crash leaves the old files or
// the new ones, never a mix.
//
// The new files are written beside their targets under fresh temporary names
// (TARGET.~XXXXXX: the target's name, ".~" and six letters or digits, created empty; a
// leftover is never reused). ReplaceFilesTogether syncs them, then writes the intent file
// TARGET.~intent beside the first target (written under a temporary name, synced and
// renamed, so it is there whole or not at all): one line "TEMP<TAB>TARGET" per file, bare
// names in the same directory, then the line "end". Syncing the directory after that
// rename is the commit point. Then each temporary is renamed over its target, the
// directory is synced and the intent file removed.
//
// Opening a catalog first calls FinishInterruptedReplace: an intent file left for the
// catalog is carried out (the temporaries still there are renamed over their targets; one
// that is gone was renamed before). An intent is trusted only when each of its lines puts
// a temporary of exactly the form above over one of this catalog's own data, definition or
// index files; any other intent file is removed without a rename. Temporaries of the
// catalog's files that no unfinished intent names are removed.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

struct FileSwap {
    std::string temp;    // the new file, beside target
    std::string target;  // the file it replaces (need not exist yet)
};

// Creates a fresh empty file beside target (same directory, name TARGET.~XXXXXX) with the
// target's permissions when it exists. Answers its path, or "" after telling the user.
std::string CreateTempBeside(const std::string& targetPath);

// Puts every temporary in place of its target, all together (see above). Index files among
// the targets are let go of by the index engine first. A failure before the commit point
// removes the temporaries and the intent, leaves every target as it was, is told to the
// user and answers false. After the commit point the replacement stands: a step that fails
// is tried again at once as FinishInterruptedReplace would, and once every file is in place
// the answer is true (a directory sync or the removal of the intent that still fails only
// leaves the intent for the next open). Only files that cannot be put in place make a
// failure told to the user; the next FinishInterruptedReplace then completes them.
bool ReplaceFilesTogether(const std::vector<FileSwap>& swaps);

// Removes the temporaries of an abandoned replacement.
void DiscardTemps(const std::vector<FileSwap>& swaps);

// Completes or discards what an interrupted replacement left for the catalog's files
// (NAME.DAT, .SET, .MCR, .MEM and its index files) in dir.
void FinishInterruptedReplace(const std::string& dir, const Text& catalogName);
