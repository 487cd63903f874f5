/*
 * Finds the window of a running copy among a list of window titles, by a prefix match that ignores
 * letter case.
 */
#include "mainwindow/appwindow.h"

#include "storage/text1252.h"

bool TitleMarksRunningCopy(const std::string& title, const std::string& prefix) {
    std::string t = title.substr(0, kMaxTitleRead);
    // A title that is exactly the prefix does not count, because something must follow the prefix.
    if (t.size() <= prefix.size()) return false;
    return CompareFolded1252(t.substr(0, prefix.size()), prefix) == 0;
}

size_t FindAppWindow(const std::vector<std::string>& titles, const std::string& titlePrefix) {
    for (size_t i = 0; i < titles.size(); ++i)
        if (TitleMarksRunningCopy(titles[i], titlePrefix)) return i + 1;
    return 0;
}
