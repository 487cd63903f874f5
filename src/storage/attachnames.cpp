/*
 * Parses and builds the field-20 text that holds an entry's sound and picture names. SplitNames
 * trims trailing blanks and cuts at the first blank. GetWAVName and GetBMPName each take one side
 * and accept it only as a bare file name with the right extension, else they answer -1.
 * AttachNamesText joins the two names with one blank.
 */
#include "storage/attachnames.h"

namespace {

// The two words of the names text: before and after its first blank.
void SplitNames(const Text& text, Text& wav, Text& bmp) {
    // Trailing blanks go first: "A.WAV " gives wav "A.WAV" and an empty bmp, while " P.BMP" gives
    // an empty wav and bmp "P.BMP".
    size_t end = text.find_last_not_of(' ');
    Text t = end == Text::npos ? Text() : text.substr(0, end + 1);
    size_t blank = t.find(' ');
    if (blank == Text::npos) {
        wav = t;
        bmp.clear();
    } else {
        wav = t.substr(0, blank);
        // Everything after the first blank is the picture name, so "A.WAV B C.BMP" gives bmp "B
        // C.BMP", which IsBareFileName rejects.
        bmp = t.substr(blank + 1);
    }
}

// The part after the last '.', in upper case; "" when there is none.
Text UpperExtension(const Text& name) {
    // A name without a dot has an empty extension and so is neither a sound nor a picture.
    const size_t dot = name.rfind('.');
    Text ext = dot == Text::npos ? Text() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

bool IsSoundName(const Text& name) { return UpperExtension(name) == "WAV"; }

bool IsPictureName(const Text& name) {
    const Text ext = UpperExtension(name);
    for (const char* known : kPictureExtensions)
        if (ext == known) return true;
    return false;
}

int Answer(const Text& found, bool (*kindOf)(const Text&), Text& name) {
    if (!IsBareFileName(found) || !kindOf(found)) return -1;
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
    return Answer(wav, IsSoundName, name);
}

int GetBMPName(const Text& field20, Text& name) {
    Text wav, bmp;
    SplitNames(field20, wav, bmp);
    return Answer(bmp, IsPictureName, name);
}

Text AttachNamesText(const Text& wavName, const Text& bmpName) { return wavName + " " + bmpName; }
