// The macro file NAME.MCR in the catalog directory: 30 slots of 70 bytes (2100 bytes).
// Slot i starts at byte 70 * i: the macro's stored text, blank-padded or cut to 68 bytes,
// then the int16 marker 2 (ignored on reading).
//
// Also the Alt-key tables: Alt+1..Alt+9 take slots 0..8 and Alt+0 slot 9; the letters A
// to Z, skipping E, F, H, O, R, U and V, take slots 10 upward; slot 29 has no key.
#pragma once

inline constexpr int kMacroSlots = 30;
inline constexpr int kMacroSlotBytes = 70;
inline constexpr int kMacroTextBytes = 68;

// Both do nothing (WriteMacros answers false) while no catalog is open.
void ReadMacros();
bool WriteMacros();
void InitAltKeyTable();
