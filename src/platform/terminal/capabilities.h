// The terminal capabilities the game uses, each named once: its name in the terminal
// database, what the game uses it for, and what is sent when the type lacks it. Every use
// goes through this table, so a quirk of a terminal type is looked up in one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Named after the game's use, never after the database's long names: those are macros of
// the database's header.
enum class Capability : std::uint8_t {
    screen_enter,
    screen_leave,
    line_clear,
    attributes_off,
    line_set_enable,
    line_set_off,
    line_set_on,
    caret_hidden,
    caret_shown,
    keypad_on,
    keypad_off,
    paste_on,
    paste_off,
    cursor_move,
    paper_only,
    up_key,
    down_key,
    left_key,
    right_key,
    home_key,
    end_key,
    delete_key,
    insert_key,
    enter_key,
    f1_key,
    f2_key,
    f3_key,
    f4_key,
    f5_key,
};

struct CapabilityEntry {
    Capability id;
    const char* name;
    // Sent when the type lacks the string; nothing when none is.
    const char* fallback;
};

inline constexpr std::array capability_table{
    // The game's screen entered and left (an alternate screen where the type has one).
    CapabilityEntry{Capability::screen_enter, "smcup", nullptr},
    CapabilityEntry{Capability::screen_leave, "rmcup", nullptr},
    // The bottom line cleared before the shell's lines follow it.
    CapabilityEntry{Capability::line_clear, "el", nullptr},
    // Normal attributes, and the normal character set: enabled, line drawing off, and
    // whether the type has line drawing at all.
    CapabilityEntry{Capability::attributes_off, "sgr0", nullptr},
    CapabilityEntry{Capability::line_set_enable, "enacs", nullptr},
    CapabilityEntry{Capability::line_set_off, "rmacs", nullptr},
    CapabilityEntry{Capability::line_set_on, "smacs", nullptr},
    // The caret, the terminal's own cursor: shown only while a line of text is typed, since
    // the game draws the board's cursor itself.
    CapabilityEntry{Capability::caret_hidden, "civis", nullptr},
    CapabilityEntry{Capability::caret_shown, "cnorm", nullptr},
    // Cursor keys in the form the type names them below.
    CapabilityEntry{Capability::keypad_on, "smkx", nullptr},
    CapabilityEntry{Capability::keypad_off, "rmkx", nullptr},
    // Bracketed pastes, so that pasted text is no keystrokes; a terminal without the mode
    // ignores the standard request.
    CapabilityEntry{Capability::paste_on, "BE", "\x1B[?2004h"},
    CapabilityEntry{Capability::paste_off, "BD", "\x1B[?2004l"},
    // Where the bottom line is; a type without it cannot show the game.
    CapabilityEntry{Capability::cursor_move, "cup", nullptr},
    // A flag: a printing terminal, which cannot show the game either.
    CapabilityEntry{Capability::paper_only, "hc", nullptr},
    // The keys the game and the line editor read, in the type's own forms besides the
    // standard ones the decoder knows.
    CapabilityEntry{Capability::up_key, "kcuu1", nullptr},
    CapabilityEntry{Capability::down_key, "kcud1", nullptr},
    CapabilityEntry{Capability::left_key, "kcub1", nullptr},
    CapabilityEntry{Capability::right_key, "kcuf1", nullptr},
    CapabilityEntry{Capability::home_key, "khome", nullptr},
    CapabilityEntry{Capability::end_key, "kend", nullptr},
    CapabilityEntry{Capability::delete_key, "kdch1", nullptr},
    CapabilityEntry{Capability::insert_key, "kich1", nullptr},
    CapabilityEntry{Capability::enter_key, "kent", nullptr},
    CapabilityEntry{Capability::f1_key, "kf1", nullptr},
    CapabilityEntry{Capability::f2_key, "kf2", nullptr},
    CapabilityEntry{Capability::f3_key, "kf3", nullptr},
    CapabilityEntry{Capability::f4_key, "kf4", nullptr},
    CapabilityEntry{Capability::f5_key, "kf5", nullptr},
};

// The table is indexed by the enum: each entry stands at its own value.
constexpr bool capability_table_in_order() {
    for (std::size_t i = 0; i < capability_table.size(); ++i)
        if (static_cast<std::size_t>(capability_table[i].id) != i) return false;
    return true;
}
static_assert(capability_table_in_order() &&
              capability_table.size() == static_cast<std::size_t>(Capability::f5_key) + 1);

constexpr const CapabilityEntry& capability(Capability id) {
    return capability_table[static_cast<std::size_t>(id)];
}
