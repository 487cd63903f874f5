/*
 * Tests single character codes for the prompts; the text checks apply the same tests to every
 * byte.
 */
#include "dialogs/promptkeys.h"

namespace {

bool IsDigit(int k) { return k >= '0' && k <= '9'; }
bool IsAsciiLetter(int k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }

}  // namespace

bool NameKeyPasses(const std::string& tag, int key) {
    if (tag == "1") return true;
    return key == kKeyBackspace || IsDigit(key) || IsAsciiLetter(key);
}

bool NameTextPasses(const std::string& tag, const std::string& text) {
    for (unsigned char c : text)
        if (c == kKeyBackspace || !NameKeyPasses(tag, c)) return false;
    return true;
}

bool NumberKeyPasses(int key) { return key == kKeyBackspace || IsDigit(key); }

bool NumberTextPasses(const std::string& text) {
    for (unsigned char c : text)
        if (!IsDigit(c)) return false;
    return true;
}
