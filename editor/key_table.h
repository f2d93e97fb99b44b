#pragma once
#include <array>

#include "services/screen/keys.h"

namespace meridock::qe {

// What a key does in the editor's key loop.
enum class Action {
    Quit,             // ESC: the quit box
    NextRow,          // ENTER
    Left,             // Backspace, Left arrow
    Right,            // Tab, Right arrow
    Up,               // Up arrow, and every extended key without a meaning
    Down,             // Down arrow
    Home,             // Home
    End,              // End
    PageUp,           // PgUp
    PageDown,         // PgDn
    ToggleInsert,     // Ins
    DeleteCharacter,  // Del
    Help,             // F1
    NextColours,      // ALT+C
    ToggleWordWrap,   // ALT+W
    InsertLine,       // ALT+I
    DeleteLine,       // ALT+D
    AddressHeading,   // ALT+O
    Reformat,         // ALT+R
    Margin,           // ALT+M
    Print,            // ALT+P
    Type,             // every other character key
};

struct KeyBinding {
    PcKey key;
    Action action;
};

constexpr std::array<KeyBinding, 23> kKeyTable{{
    {key::plain(key::kEsc), Action::Quit},
    {key::plain(key::kEnter), Action::NextRow},
    {key::plain(key::kBackspace), Action::Left},
    {key::extended(key::kLeft), Action::Left},
    {key::plain(key::kTab), Action::Right},
    {key::extended(key::kRight), Action::Right},
    {key::extended(key::kUp), Action::Up},
    {key::extended(key::kDown), Action::Down},
    {key::extended(key::kHome), Action::Home},
    {key::extended(key::kEnd), Action::End},
    {key::extended(key::kPgUp), Action::PageUp},
    {key::extended(key::kPgDn), Action::PageDown},
    {key::extended(key::kIns), Action::ToggleInsert},
    {key::extended(key::kDel), Action::DeleteCharacter},
    {key::function(1), Action::Help},
    {key::alt('C'), Action::NextColours},
    {key::alt('W'), Action::ToggleWordWrap},
    {key::alt('I'), Action::InsertLine},
    {key::alt('D'), Action::DeleteLine},
    {key::alt('O'), Action::AddressHeading},
    {key::alt('R'), Action::Reformat},
    {key::alt('M'), Action::Margin},
    {key::alt('P'), Action::Print},
}};

constexpr Action actionFor(PcKey pressed) {
    for (const KeyBinding& binding : kKeyTable)
        if (binding.key == pressed) return binding.action;
    return pressed.extended() ? Action::Up : Action::Type;
}

}  // namespace meridock::qe
