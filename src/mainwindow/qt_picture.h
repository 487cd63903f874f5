// Loading an entry's picture file from the catalog directory, for the picture window and
// the thumbnail. A file that cannot be read, is not a picture or is larger than
// kMaxPicturePixels is refused with "Error Loading Picture: " and its name.
#pragma once

#include <QImage>

#include "storage/globals.h"

// Loads the named picture; on failure shows the message and answers a null image.
QImage LoadPictureFile(const Text& name);
// The same without the message (answers a null image on failure).
QImage ReadPictureFile(const Text& name);
