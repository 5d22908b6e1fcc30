// The tags of the editor's controls: bits 12 to 15 name the element family
// (the group), the low 12 bits the element within it.
#pragma once

#include <cstdint>

namespace vortan {

enum class TagGroup : int32_t {
    Button = 0x1000,        // kick buttons of the Buttons
    Dropdown = 0x2000,      // the dropdowns' menus
    MidiMenu = 0x3000,      // MIDI-assignment menus of the value controls
    SourceMenu = 0x4000,    // source menus of the modulated controls
    MidiLearn = 0x5000,     // MIDI controller (learn) buttons
    ProgramMenu = 0x6000,   // the program browser's menu
    ProgramName = 0x7000,   // the program browser's name field
    HelpOn = 0x8000,        // section titles that show a help page
    HelpOff = 0x9000,       // help pages, which hide themselves
};

constexpr int32_t kTagGroupMask = 0xF000;
constexpr int32_t kTagElementMask = 0x0FFF;
// Bits 8 to 11 of a value control's tag name its list.
constexpr int32_t kControlListMask = 0x0F00;
constexpr int32_t kPlainControlBits = 0x0100;
constexpr int32_t kModulatedControlBits = 0x0200;

constexpr TagGroup tagGroup(int32_t tag) { return static_cast<TagGroup>(tag & kTagGroupMask); }
constexpr int32_t tagElement(int32_t tag) { return tag & kTagElementMask; }
constexpr int32_t groupTag(TagGroup group, int32_t element) { return static_cast<int32_t>(group) | element; }

}  // namespace vortan
