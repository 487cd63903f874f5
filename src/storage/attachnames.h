// Picture and sound names of an entry. The last field (field 20) of an entry carries
// them as the picture/sound chooser writes them: the sound (wave) file name, one blank,
// then the picture (bitmap) file name; either may be empty. Each name must be a bare
// file name of the catalog directory: no directory separator, not "." or "..", no
// blank or control character, at most 64 bytes.
#pragma once

#include "storage/globals.h"

inline constexpr int kAttachNameMax = 64;

// True when name is a bare file name as described above.
bool IsBareFileName(const Text& name);
// Answer 0 when the text names a sound file, which name then receives; -1 otherwise.
int GetWAVName(const Text& field20, Text& name);
// Answer 0 when the text names a picture file, which name then receives; -1 otherwise.
int GetBMPName(const Text& field20, Text& name);
// The text the chooser stores: the sound name, one blank, the picture name.
Text AttachNamesText(const Text& wavName, const Text& bmpName);
