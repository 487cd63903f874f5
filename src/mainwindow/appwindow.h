// The product's window title and the rule that tells a window of a running copy by it.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kProductName = "ZELNORA";
// The main window's caption; it must begin with the product name.
inline constexpr const char* kMainCaption = "ZELNORA - WIN'95 v3.15a";
// Titles are read up to this many characters.
inline constexpr size_t kMaxTitleRead = 255;

// True when the title (its first 255 characters) is longer than the prefix and begins
// with it, without regard to letter case.
bool TitleMarksRunningCopy(const std::string& title, const std::string& prefix);

// The position (from 1) of the first title in the list that marks a running copy; 0 when
// none does. The list is in the system's window order.
size_t FindAppWindow(const std::vector<std::string>& titles, const std::string& titlePrefix);
