// Conversion between the program's Windows-1252 texts and Qt's Unicode strings; done
// only where text crosses into or out of a widget.
#pragma once

#include <QString>
#include <optional>

#include "storage/globals.h"

// Lossless for every byte: FromQt(ToQt(t)) == t whatever bytes t holds.
QString ToQt(const Text& text);
// Characters that Windows-1252 cannot hold become '?'.
Text FromQt(const QString& text);
// True when every character of the string has a Windows-1252 byte.
bool FitsAnsi(const QString& text);
// The text as a one-line box holds it: each line break (CR LF, CR or LF) and each tab
// becomes one blank.
QString OneLineText(const QString& text);
// True when the text holds a line break or a tab (OneLineText would change it).
bool HasBreaksOrTabs(const QString& text);
// The number in text pasted or dropped into a box that takes digits only: its digits when
// they stand together, with nothing but blanks, tabs and line breaks before and after them
// (a copied cell ends with a line break); nothing for any other text: digits set apart
// ("3 4 5", two cells "1<tab>2"), any other character, no digit at all.
std::optional<QString> PastedDigits(const QString& text);
