// Mouse buttons, modifier keys and key presses as the views receive them.
#pragma once

namespace vortan {

// Bits of a buttons value.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 4;
constexpr int kShiftKey = 8;
constexpr int kControlKey = 16;
constexpr int kAltKey = 32;
constexpr int kSystemKey = 64;
constexpr int kModifierKeys = kShiftKey | kControlKey | kAltKey | kSystemKey;
// Passed instead of a buttons value: read the buttons from the system.
constexpr int kButtonsFromSystem = -1;

enum class VirtualKey { Character, Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Escape, Tab };

// A key press: a named key, or a printable Latin-1 character (key Character).
struct KeyEvent {
    VirtualKey key = VirtualKey::Character;
    unsigned char character = 0;
    int modifiers = 0;  // kShiftKey ... kSystemKey
};

}  // namespace vortan
