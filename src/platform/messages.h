// The message seam: message boxes, the beep and the event pump. Logic code reaches the
// user only through these calls; the program installs the Qt implementation, tests and
// zel-bench a scripted or silent one.
#pragma once

#include <string>

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The program's title, used by a message box that names no title of its own.
inline constexpr const char* kAppTitle = "ZEL";

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    // Shows a modal message box; texts are Windows-1252 bytes. Answers the button chosen.
    virtual MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons,
                           MsgIcon icon) = 0;
    virtual void Beep() = 0;
    // Lets pending window events run (keeps a gauge and its Cancel button live).
    virtual void PumpEvents() = 0;
};

// The seam in use; a silent one that answers each box's default until another is installed.
MessageSeam& Messages();
// Installs a seam (not owned); nullptr goes back to the silent one.
void InstallMessages(MessageSeam* seam);

// The answer a box gives when nobody chooses: OK, or the button that changes nothing
// (Cancel, No) where there is one.
MsgAnswer DefaultAnswer(MsgButtons buttons);

// Shorthands for the calls everyone makes.
MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const std::string& title = kAppTitle);
void Beep();
void DoEvents();
