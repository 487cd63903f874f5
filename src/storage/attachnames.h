// Picture and sound names of an entry. The last field (field 20) of an entry carries
// them as the picture/sound chooser writes them: the sound (wave) file name, one blank,
// then the picture (bitmap) file name; either may be empty. Each name must be a bare
// file name of the catalog directory: no directory separator, not "." or "..", no
// blank or control character, at most 64 bytes. A sound name ends in ".WAV", a picture
// name in the extension of a format the picture reader knows (kPictureExtensions), in
// any letter case: other text in field 20 (a catalog that keeps ordinary text there)
// names nothing.
#pragma once

#include "storage/globals.h"

inline constexpr int kAttachNameMax = 64;
// Extensions of the picture formats the picture reader reads, in upper case.
inline constexpr const char* kPictureExtensions[] = {"BMP", "GIF", "JPG", "JPEG", "PNG",
                                                     "PBM", "PGM", "PPM", "XBM", "XPM"};

// True when name is a bare file name as described above.
bool IsBareFileName(const Text& name);
// Answer 0 when the text names a sound file, which name then receives; -1 otherwise.
int GetWAVName(const Text& field20, Text& name);
// Answer 0 when the text names a picture file, which name then receives; -1 otherwise.
int GetBMPName(const Text& field20, Text& name);
// The text the chooser stores: the sound name, one blank, the picture name.
Text AttachNamesText(const Text& wavName, const Text& bmpName);
