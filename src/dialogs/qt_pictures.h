// The program's own small pictures, drawn at run time: the key and sum markers of the
// entry screen, the grey placeholder and the sound card of the entry's indicators, the
// program icon and the splash picture.
#pragma once

#include <QPixmap>

QPixmap KeyMarkerPicture();      // 16 x 16, a yellow key
QPixmap SumMarkerPicture();      // 16 x 14, a black sigma
QPixmap PlaceholderPicture();    // 64 x 48, plain grey
QPixmap SoundCardPicture();      // 64 x 48, a treble clef on a yellow card
QPixmap ProgramIconPicture();    // 32 x 32
QPixmap SplashPicture();         // 640 x 480
