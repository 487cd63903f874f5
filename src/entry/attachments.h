// Attachments of the entry on the screen: its memo (a record of the catalog's memo
// file), and the picture and sound files named in its last field.
#pragma once

#include <string>

#include "entry/entryview.h"

// Largest picture the program loads, in pixels.
inline constexpr long long kMaxPicturePixels = 50'000'000;

// --- Memo ---
// The memo text as stored (Windows-1252, line breaks CR LF) from the editor's text
// (line breaks LF), and back.
Text MemoFromEditor(const Text& editorText);
Text MemoToEditor(const Text& stored);
// Writes the memo of gEntry (stored form, at most kMemoBytes bytes), giving it a new
// record of the memo file when it has none, then writes gEntry; shows "SEE MEMO".
bool WriteMemo(EntryView& view, const Text& memo);
// Edit > Remove Memo: blanks the memo's record and drops it from gEntry.
bool RemoveMemo(EntryView& view);

// --- Picture and sound names ---
// The chooser's check of the names: "" when they can be stored in field 20, else the
// message that tells why not.
std::string CheckAttachNames(const Text& wavName, const Text& bmpName);
// The chooser's Save: field 20 := the names; the entry is saved, read back and shown.
bool SavePicSound(EntryView& view, const Text& wavName, const Text& bmpName);
// Full path (UTF-8) of a name in the catalog directory (an existing file's own spelling).
std::string AttachmentPath(const Text& name);
// "Error Loading Picture: " and the name.
std::string PictureLoadError(const Text& name);

// --- Sound ---
// Connects the installed player's completion event. Sounds play only while gSoundReady
// (set by the start-up when the machine has an audio output) and a player is installed.
void SetUpSound();
// View > Sound: stops a sound that plays, else plays the entry's sound.
void PlayWavCommand(const EntryView& view);
// Opens and plays a file; answers whether Play was sent.
bool PlaySoundFile(const std::string& path);
// The device's completion event: the sound is over, the device is closed.
void SoundDone();
// Shutdown: closes the device.
void CloseSound();
