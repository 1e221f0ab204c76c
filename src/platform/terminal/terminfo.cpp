/*
 * Looks up strings and flags of the loaded terminal type and turns them into bytes ready to write.
 * The lookups read whatever type curses has current, so one must be loaded first.
 * terminal_type_problem loads a type itself and frees it again, leaving none for later lookups.
 */
#include "platform/terminal/terminfo.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/curses_headers.h"
#include "platform/terminal/system_shortage.h"
// After curses, whose types it uses.
#include <term.h>

namespace {

// Drops each closed delay, so "ab$<5>c" gives "abc"; a "$<" with no '>' after it is kept as text.
std::string without_padding(const char* s) {
    std::string out;
    for (; *s != '\0'; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* close = std::strchr(s, '>');
            if (close != nullptr) {
                s = close;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

// tigetstr returns null for an absent string and -1 for a name that is not a string capability.
bool present(const char* s) {
    return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

// The type's string as the database holds it, which present() tells from none.
char* database_string(StringCapability id) {
    return tigetstr(capability(id.id).name);
}

bool database_flag(FlagCapability id) {
    return tigetflag(capability(id.id).name) > 0;
}

}  // namespace

std::string terminfo_bytes(StringCapability id) {
    const char* s = database_string(id);
    std::string bytes = present(s) ? without_padding(s) : std::string();
    // A string that was nothing but padding gets the fallback too.
    return bytes.empty() ? std::string(capability(id.id).fallback) : bytes;
}

std::string terminfo_cursor_address(int row, int col) {
    char* cup = database_string(Capability::cursor_move);
    if (!present(cup)) return {};
    const char* s = tiparm(cup, row, col);
    return s != nullptr ? without_padding(s) : std::string();
}

std::optional<std::string> terminal_type_problem(const char* term) {
    int error = 0;
    // Cleared so that an earlier failure is not taken for a shortage here.
    errno = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        if (const int shortage = system_shortage(errno))
            return std::string("cannot read the terminal type: ") + std::strerror(shortage);
        if (error < 0) return std::string("no terminal database found");
        return "unknown terminal type \"" + std::string(term) + "\"";
    }
    const bool addressable =
        present(database_string(Capability::cursor_move)) && !database_flag(Capability::paper_only);
    // Only after the lookups above, which read this type's data.
    del_curterm(cur_term);
    if (!addressable) return "terminal type \"" + std::string(term) + "\" cannot move the cursor";
    return std::nullopt;
}
