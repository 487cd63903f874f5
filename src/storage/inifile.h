// A reader and writer of profile files (the INI format: "[section]" lines and
// "key=value" lines). Section and key names compare without regard to letter case;
// values are read whole (no comment or quote handling) with surrounding blanks removed.
// A write changes or adds one line and keeps every other line, its order and its line
// ending; the file is replaced in one rename, so it is never left half-written.
#pragma once

#include <string>

// Files larger than this are not read (the caller gets its defaults) and not rewritten.
inline constexpr long kMaxIniBytes = 1024 * 1024;

std::string IniReadString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback);
// The value's leading whole number (an optional sign and digits); text that is no
// number reads as 0; a missing key gives the fallback.
int IniReadInt(const std::string& path, const std::string& section, const std::string& key, int fallback);
// Answers false when the file could not be written (it is then unchanged).
bool IniWriteString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
