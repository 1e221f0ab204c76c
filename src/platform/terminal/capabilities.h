// The terminal capabilities the game uses, each named once: its name in the terminal
// database, its kind there, what the game uses it for, and what is sent when the type
// lacks it. Every use goes through this table, so a quirk of a terminal type is looked up
// in one place. Beside it, the few sequences the game writes that no database holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The sequences of modes and questions that terminals share without a database naming them,
// each named once: start-up, Ctrl-L, the leave and the crash path all draw on this table.
enum class PrivateSequence : std::uint8_t {
    alternate_scroll_query,
    attributes_query,
    alternate_scroll_off,
    alternate_scroll_on,
    shift_in,
    paste_on,
    paste_off,
    keypad_application,
    keypad_numeric,
};

struct PrivateSequenceEntry {
    PrivateSequence id;
    std::string_view bytes;
};

// The mode's number in the terminal's answer to the query.
inline constexpr int ALTERNATE_SCROLL = 1007;

inline constexpr std::array private_sequence_table{
    // Alternate scroll (the mouse wheel sent as arrow keys on the alternate screen) asked
    // about, turned off and on again; the terminal's attributes asked for, which every
    // terminal answers.
    PrivateSequenceEntry{PrivateSequence::alternate_scroll_query, "\x1B[?1007$p"},
    PrivateSequenceEntry{PrivateSequence::attributes_query, "\x1B[c"},
    PrivateSequenceEntry{PrivateSequence::alternate_scroll_off, "\x1B[?1007l"},
    PrivateSequenceEntry{PrivateSequence::alternate_scroll_on, "\x1B[?1007h"},
    // Shift In: G0 in use again, after a Shift Out another program left behind.
    PrivateSequenceEntry{PrivateSequence::shift_in, "\x0F"},
    // Bracketed pastes, sent where the type does not name them: a terminal without the
    // mode ignores them.
    PrivateSequenceEntry{PrivateSequence::paste_on, "\x1B[?2004h"},
    PrivateSequenceEntry{PrivateSequence::paste_off, "\x1B[?2004l"},
    // The keypad's application and numeric modes, which the type's keypad strings may hold.
    PrivateSequenceEntry{PrivateSequence::keypad_application, "\x1B="},
    PrivateSequenceEntry{PrivateSequence::keypad_numeric, "\x1B>"},
};

// Each entry of an enum-indexed table stands at its own value, and the last value is the
// table's last entry.
template <typename Table, typename Id>
constexpr bool indexed_by(const Table& table, Id last) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    return table.size() == static_cast<std::size_t>(last) + 1;
}
static_assert(indexed_by(private_sequence_table, PrivateSequence::keypad_numeric));

constexpr std::string_view private_sequence(PrivateSequence id) {
    return private_sequence_table[static_cast<std::size_t>(id)].bytes;
}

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

// What the database holds for a capability, each read its own way.
enum class CapabilityKind : std::uint8_t { string, flag, number };

struct CapabilityEntry {
    Capability id;
    CapabilityKind kind;
    const char* name;
    // Sent when the type lacks the string; nothing when empty.
    std::string_view fallback;
};

inline constexpr std::array capability_table{
    // The game's screen entered and left (an alternate screen where the type has one).
    CapabilityEntry{Capability::screen_enter, CapabilityKind::string, "smcup", {}},
    CapabilityEntry{Capability::screen_leave, CapabilityKind::string, "rmcup", {}},
    // The bottom line cleared before the shell's lines follow it.
    CapabilityEntry{Capability::line_clear, CapabilityKind::string, "el", {}},
    // Normal attributes, and the normal character set: enabled, line drawing off, and
    // whether the type has line drawing at all.
    CapabilityEntry{Capability::attributes_off, CapabilityKind::string, "sgr0", {}},
    CapabilityEntry{Capability::line_set_enable, CapabilityKind::string, "enacs", {}},
    CapabilityEntry{Capability::line_set_off, CapabilityKind::string, "rmacs", {}},
    CapabilityEntry{Capability::line_set_on, CapabilityKind::string, "smacs", {}},
    // The caret, the terminal's own cursor: shown only while a line of text is typed, since
    // the game draws the board's cursor itself.
    CapabilityEntry{Capability::caret_hidden, CapabilityKind::string, "civis", {}},
    CapabilityEntry{Capability::caret_shown, CapabilityKind::string, "cnorm", {}},
    // Cursor keys in the form the type names them below.
    CapabilityEntry{Capability::keypad_on, CapabilityKind::string, "smkx", {}},
    CapabilityEntry{Capability::keypad_off, CapabilityKind::string, "rmkx", {}},
    // Bracketed pastes, so that pasted text is no keystrokes.
    CapabilityEntry{Capability::paste_on, CapabilityKind::string, "BE",
                    private_sequence(PrivateSequence::paste_on)},
    CapabilityEntry{Capability::paste_off, CapabilityKind::string, "BD",
                    private_sequence(PrivateSequence::paste_off)},
    // Where the bottom line is; a type without it cannot show the game.
    CapabilityEntry{Capability::cursor_move, CapabilityKind::string, "cup", {}},
    // A printing terminal, which cannot show the game either.
    CapabilityEntry{Capability::paper_only, CapabilityKind::flag, "hc", {}},
    // The keys the game and the line editor read, in the type's own forms besides the
    // standard ones the decoder knows.
    CapabilityEntry{Capability::up_key, CapabilityKind::string, "kcuu1", {}},
    CapabilityEntry{Capability::down_key, CapabilityKind::string, "kcud1", {}},
    CapabilityEntry{Capability::left_key, CapabilityKind::string, "kcub1", {}},
    CapabilityEntry{Capability::right_key, CapabilityKind::string, "kcuf1", {}},
    CapabilityEntry{Capability::home_key, CapabilityKind::string, "khome", {}},
    CapabilityEntry{Capability::end_key, CapabilityKind::string, "kend", {}},
    CapabilityEntry{Capability::delete_key, CapabilityKind::string, "kdch1", {}},
    CapabilityEntry{Capability::insert_key, CapabilityKind::string, "kich1", {}},
    CapabilityEntry{Capability::enter_key, CapabilityKind::string, "kent", {}},
    CapabilityEntry{Capability::f1_key, CapabilityKind::string, "kf1", {}},
    CapabilityEntry{Capability::f2_key, CapabilityKind::string, "kf2", {}},
    CapabilityEntry{Capability::f3_key, CapabilityKind::string, "kf3", {}},
    CapabilityEntry{Capability::f4_key, CapabilityKind::string, "kf4", {}},
    CapabilityEntry{Capability::f5_key, CapabilityKind::string, "kf5", {}},
};
static_assert(indexed_by(capability_table, Capability::f5_key));

constexpr const CapabilityEntry& capability(Capability id) {
    return capability_table[static_cast<std::size_t>(id)];
}

// Never defined: a call in a constant expression is the compiler's error.
void capability_read_as_the_wrong_kind();

// A capability as a reader of `kind` takes it: a constant, checked where it is written, so
// that reading an entry as another kind (a flag as a string) fails to compile.
template <CapabilityKind kind>
struct CapabilityOf {
    // Not explicit: each read names its capability as it stands in the enum.
    consteval CapabilityOf(Capability id) : id(id) {
        if (capability(id).kind != kind) capability_read_as_the_wrong_kind();
    }
    Capability id;
};
using StringCapability = CapabilityOf<CapabilityKind::string>;
using FlagCapability = CapabilityOf<CapabilityKind::flag>;
