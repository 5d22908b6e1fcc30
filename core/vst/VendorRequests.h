// The private requests (effVendorSpecific) the plug-in answers, and the data
// they carry: the plug-in and the host tool share this header, so the numbers
// and the record layout are written down once.
#pragma once

#include <cstdint>

namespace vortan {

constexpr int32_t kUniqueId = ('T' << 24) | ('R' << 16) | ('V' << 8) | 'X';

// Only requests whose index is kUniqueId are ours; hosts send others.
constexpr intptr_t kVendorToggleDemo = 1;      // presses "Demo"
constexpr intptr_t kVendorToggleDemoAuto = 2;  // presses "Demo Auto"
constexpr intptr_t kVendorIsDemoPlaying = 3;   // 1 while a demo plays
// ptr: a uint64_t seed. Every random generator of the engine restarts from it
// at the start of the next block, so the same host calls that follow give the
// same samples, whatever the clock said when the plug-in was built. The
// generators keep the seed's low 32 bits. Answers 1 (0 without a seed).
constexpr intptr_t kVendorSeedRandom = 4;
// Scripted input for an editor opened offscreen (effEditOpen with a null
// parent), for tests and screenshots: each answers 1 when done and 0 when the
// editor is not open offscreen (or the data is not understood). Points are
// window pixels; buttons are 1 (left) or 4 (right).
constexpr intptr_t kVendorEditorPress = 10;    // ptr: EditorPointerInput {x, y, buttons}
constexpr intptr_t kVendorEditorMove = 11;     // ptr: EditorPointerInput; the pressed buttons stay held
constexpr intptr_t kVendorEditorRelease = 12;  // ptr: EditorPointerInput; the held buttons come up
constexpr intptr_t kVendorEditorType = 13;     // ptr: terminated Latin-1 text, typed character by character
// ptr: a key name: "Return", "Escape", "Tab", "Backspace", "Delete", "Left",
// "Right", "Up", "Down", "Home" or "End".
constexpr intptr_t kVendorEditorKey = 14;
constexpr intptr_t kVendorEditorAnswer = 15;  // opt: the next question's answer, non-zero OK, 0 Cancel
// ptr: a terminated file path. Writes the open window's picture (offscreen or
// not) as a PNG file; 1 when it was written.
constexpr intptr_t kVendorEditorSnapshot = 16;
constexpr intptr_t kVendorEditorFirst = kVendorEditorPress;
constexpr intptr_t kVendorEditorLast = kVendorEditorSnapshot;

// The data of the pointer requests: the same layout in the plug-in and in the host tool.
struct EditorPointerInput {
    int32_t x = 0;
    int32_t y = 0;
    int32_t buttons = 0;
};

}  // namespace vortan
