/*
 * Runs the start-up password check and lets the user set a new security code. CheckSecurityCode
 * reads gSharedSettings.SecurityCode, prompts when the lock calls for it, and marks read-only use
 * by storing -1 in memory only. SetSecurityCode stores a new code, writes the shared settings, and
 * restores the old value if that write fails.
 */
#include "entry/security.h"

#include "dialogs/prompts.h"
#include "entry/entrycommands.h"
#include "entry/hooks.h"
#include "platform/messages.h"
#include "storage/settings.h"

namespace {
constexpr int kNoLockFrom = 501;
constexpr int kReadOnlyFrom = 251;
constexpr int kCancelledCode = 9999;
}  // namespace

SecurityResult CheckSecurityCode() {
    const int stored = gSharedSettings.SecurityCode;
    if (stored >= kNoLockFrom) return SecurityResult::FullUse;
    PromptSetup setup{"Security Check", "Please Enter Password", 3, true};
    Text typed;
    const bool ok = Prompts().AskNumber(setup, typed);
    // A cancelled prompt gets a code that can never match here, because stored codes of 501 and up
    // have already returned.
    const int answer = ok ? TypedNumber(typed) : kCancelledCode;
    if (ok && answer == stored) return SecurityResult::FullUse;
    if (stored < kReadOnlyFrom) {
        Beep();
        MsgBox("ACCESS DENIED!!!");
        return SecurityResult::Denied;
    }
    // Only the in-memory value changes; nothing is saved, so the stored lock still applies at the
    // next start.
    gSharedSettings.SecurityCode = -1;
    return SecurityResult::ReadOnly;
}

const std::vector<std::string>& ReadOnlyDisabledControls() {
    static const std::vector<std::string> names = {
        "mnuESaveEntry", "mnuEDeleteEntry", "mnuEUndeleteEntry", "mnuECopyPrev", "mnuECopyLast",
        "mnuEMemo",      "mnuERemoveMemo",  "mnuEPicSound",      "mnuVReplace",  "mnuVFindDeleted",
        "mnuUtilities",  "cmdClear",        "cmdDelete",         "cmdCopyLast",  "cmdSave"};
    return names;
}

bool SetSecurityCode() {
    // A user who failed the check and got read-only use cannot replace the code.
    if (IsReadOnlyUse()) return false;
    // The new code shows as it is typed: a slip made unseen would lock the user out.
    PromptSetup setup{"Set Security Code", "Enter 3-Digit Number", 3};
    Text typed;
    if (!Prompts().AskName(setup, typed)) return false;
    // More than three characters becomes -1 and is refused as invalid, so the code is always
    // between 0 and 999.
    const int32_t code = typed.size() <= 3 ? TypedNumber(typed) : -1;
    if (code < 0) {
        MsgBox("Invalid Code");
        return false;
    }
    const int16_t old = gSharedSettings.SecurityCode;
    gSharedSettings.SecurityCode = static_cast<int16_t>(code);
    // Memory is put back when the write fails, so the running code matches the file on disk.
    if (!SaveSharedSettings()) {
        gSharedSettings.SecurityCode = old;
        return false;
    }
    return true;
}

bool StartupSecurityCheck() { return CheckSecurityCode() != SecurityResult::Denied; }
