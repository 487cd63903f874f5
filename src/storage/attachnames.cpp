#include "storage/attachnames.h"

namespace {

// The two words of the names text: before and after its first blank.
void SplitNames(const Text& text, Text& wav, Text& bmp) {
    size_t end = text.find_last_not_of(' ');
    Text t = end == Text::npos ? Text() : text.substr(0, end + 1);
    size_t blank = t.find(' ');
    if (blank == Text::npos) {
        wav = t;
        bmp.clear();
    } else {
        wav = t.substr(0, blank);
        bmp = t.substr(blank + 1);
    }
}

int Answer(const Text& found, Text& name) {
    if (!IsBareFileName(found)) return -1;
    name = found;
    return 0;
}

}  // namespace

bool IsBareFileName(const Text& name) {
    if (name.empty() || name.size() > static_cast<size_t>(kAttachNameMax)) return false;
    if (name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == '/' || c == '\\' || c == 0x7F) return false;
    return true;
}

int GetWAVName(const Text& field20, Text& name) {
    Text wav, bmp;
    SplitNames(field20, wav, bmp);
    return Answer(wav, name);
}

int GetBMPName(const Text& field20, Text& name) {
    Text wav, bmp;
    SplitNames(field20, wav, bmp);
    return Answer(bmp, name);
}

Text AttachNamesText(const Text& wavName, const Text& bmpName) { return wavName + " " + bmpName; }
