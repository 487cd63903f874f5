// Key filters of the generic prompts. Keys are character codes as typed (8 = backspace);
// the text checks apply the same rules to pasted text.
#pragma once

#include <string>

inline constexpr int kKeyBackspace = 8;

// The name prompt: with the tag "1" every key passes; otherwise backspace, the digits and
// the letters A to Z and a to z pass.
bool NameKeyPasses(const std::string& tag, int key);
bool NameTextPasses(const std::string& tag, const std::string& text);
// The number prompt: backspace and the digits pass.
bool NumberKeyPasses(int key);
bool NumberTextPasses(const std::string& text);
