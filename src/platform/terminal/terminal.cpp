#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/keys/key_map.h"
#include "platform/signal_safe/write_all.h"
#include "platform/terminal/curses_headers.h"
#include "platform/terminal/held_errors.h"
#include "platform/terminal/input.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/system_shortage.h"
#include "platform/terminal/terminfo.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long one of the game's keyboard polls lasts.
constexpr auto POLL_LENGTH = std::chrono::milliseconds(1);

// Ctrl-L: the screen drawn again whole, as in any full-screen program.
constexpr TerminalKey REPAINT_KEY = typed_key(0x0C);

// Some terminals turn the mouse wheel into arrow keys on the alternate screen ("alternate
// scroll"), which would walk the board's cursor. The game asks whether the mode is set and
// turns it off only then, so that it gives back exactly what it found; a terminal that
// does not answer is left as it is.
constexpr int ALTERNATE_SCROLL = 1007;
constexpr std::string_view ASK_ALTERNATE_SCROLL = "\x1B[?1007$p";
constexpr std::string_view ALTERNATE_SCROLL_OFF = "\x1B[?1007l";
constexpr std::string_view ALTERNATE_SCROLL_ON = "\x1B[?1007h";
// Shift In: G0 in use again, after a Shift Out another program left behind.
constexpr std::string_view SHIFT_IN = "\x0F";

// Bytes for the terminal, whose writes may fail without a word here: a terminal that takes
// none is gone, which its input finds out at the next read and ends the run by.
void send(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes);
}

// `bytes` without any `drop` in it.
std::string without(std::string bytes, std::string_view drop) {
    for (std::size_t at = bytes.find(drop); at != std::string::npos; at = bytes.find(drop, at))
        bytes.erase(at, drop.size());
    return bytes;
}

// Each category the environment names, one by one: setlocale(LC_ALL, "") fails as a
// whole when one of them names a locale the system lacks, and would take the character
// type (and with it the board's line characters) down with it.
void use_environment_locale() {
    for (const int category :
         {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES, LC_PAPER, LC_NAME,
          LC_ADDRESS, LC_TELEPHONE, LC_MEASUREMENT, LC_IDENTIFICATION})
        std::setlocale(category, "");
}

// The session with the terminal: takes it over, lends it to the shell over a stop and
// takes it back, and gives it back at the end; the keyboard's waits, between the input
// and the renderer.
class CursesTerminal final : public Terminal {
  public:
    CursesTerminal(TextScreen& screen, SCREEN* curses, const termios& shell_modes)
        : renderer_(screen), curses_(curses), shell_modes_(shell_modes) {}
    ~CursesTerminal() override { give_back(); }
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void start();

    WaitResult wait(int max_polls) override;
    TextKey read_text_key() override;
    std::optional<TextKey> ready_text_key() override;
    bool closed() const override { return input_.closed(); }

    void give_back() override;
    void give_back_leaving_screen() override;
    std::optional<int> end_status() const override { return input_.end_status(); }
    bool read_input_while_busy() override;
    int wake_fd() const override { return terminal_signals::wake_fd(); }

    // As Ctrl-L: the terminal put back in the state the game needs, whatever another
    // program left, read for its size again and repainted whole.
    void reclaim_terminal();

  private:
    void render() override;
    Woke next_input(std::optional<SteadyClock::time_point> deadline, TerminalKey& key);
    bool check_foreground();
    bool give_back_modes(bool to_bottom);
    void stop_flow_control();
    bool answer_report(const TerminalKey& key);
    void fit_new_size();
    void follow_resize();
    std::string leave_bytes() const;

    TerminalInput input_;
    ScreenRenderer renderer_;
    SCREEN* curses_;
    termios shell_modes_;
    // The game's own modes, kept apart: after a stop the terminal holds the shell's.
    termios game_modes_{};
    bool active_ = true;
    bool background_ = false;
    // Whether the terminal is the game's controlling one, which says who is in its
    // foreground; one that is not (opened by name) has no job control to ask about.
    bool controlling_ = true;
    std::string clear_bytes_;
    std::string modes_on_, modes_off_;
    // The alternate screen, entered again on a continue; the normal attributes and
    // character set, the terminal's cursor hidden and shown.
    std::string enter_screen_, plain_text_, cursor_hidden_, cursor_shown_;
    // What leaves the game's screen; the cursor to the bottom line's start and that line
    // cleared, which comes first, so that on a terminal without an alternate screen the
    // shell's lines follow below the board.
    std::string leave_screen_, clear_line_;
    // The terminal said it turns the wheel into arrows; the game has turned that off.
    bool wheel_turned_off_ = false;
};

void CursesTerminal::start() {
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Screen updates are a few cells; checking for typed keys before each costs more.
    typeahead(-1);
    curs_set(0);
    leaveok(stdscr, TRUE);
    stop_flow_control();
    tcgetattr(STDIN_FILENO, &game_modes_);
    const Foreground holder = terminal_signals::foreground();
    controlling_ = holder == Foreground::game || holder == Foreground::other;

    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    input_.start(utf8);
    renderer_.start(utf8);

    clear_bytes_ = terminfo_bytes(Capability::screen_clear);
    enter_screen_ = terminfo_bytes(Capability::screen_enter);
    leave_screen_ = terminfo_bytes(Capability::screen_leave);
    clear_line_ = terminfo_bytes(Capability::line_clear);
    // Not every type's normal attributes select G0 again: a Shift Out that another program
    // left would turn the letters into line-drawing glyphs where the type has those sets.
    plain_text_ = terminfo_bytes(Capability::attributes_off) +
                  terminfo_bytes(Capability::line_set_enable) +
                  terminfo_bytes(Capability::line_set_off);
    if (!terminfo_bytes(Capability::line_set_enable).empty() ||
        !terminfo_bytes(Capability::line_set_on).empty())
        plain_text_ += SHIFT_IN;
    cursor_hidden_ = terminfo_bytes(Capability::caret_hidden);
    cursor_shown_ = terminfo_bytes(Capability::caret_shown);
    // The keys are read by the decoder, which knows every form, so ncurses' keypad mode is
    // not needed. Of the keypad-transmit string only the cursor-key part is sent: its
    // Escape = would switch the keypad to application mode, where some terminals send
    // digits whatever NumLock says. Pastes come bracketed, so they are not keystrokes;
    // a terminal without that mode ignores the request.
    modes_on_ = without(terminfo_bytes(Capability::keypad_on), "\x1B=") +
                terminfo_bytes(Capability::paste_on);
    modes_off_ = without(terminfo_bytes(Capability::keypad_off), "\x1B>") +
                 terminfo_bytes(Capability::paste_off);
    // Alternate scroll is a mode of the alternate screen: a type without one is not asked.
    send(plain_text_ + modes_on_ + std::string(enter_screen_.empty() ? "" : ASK_ALTERNATE_SCROLL));
    terminal_signals::arm_crash_restore(leave_bytes(), shell_modes_);
    fit_new_size();
}

// Normal text, the terminal's cursor, the modes the game set and its screen left.
std::string CursesTerminal::leave_bytes() const {
    return terminfo_bytes(Capability::attributes_off) + cursor_shown_ + modes_off_ +
           std::string(wheel_turned_off_ ? ALTERNATE_SCROLL_ON : "") + leave_screen_;
}

// The size read again, and the bottom line found there.
void CursesTerminal::fit_new_size() {
    renderer_.read_size();
    terminal_signals::set_bottom_line(terminfo_bytes(Capability::attributes_off) +
                                      terminfo_cursor_address(LINES - 1, 0) + clear_line_);
}

// After a resize, the size read again and the screen drawn for it.
void CursesTerminal::follow_resize() {
    if (!terminal_signals::consume_resize()) return;
    fit_new_size();
    render();
}

// A terminal's answer is no key. True when `key` was one.
bool CursesTerminal::answer_report(const TerminalKey& key) {
    if (!key.report) return false;
    if (key.ch == ALTERNATE_SCROLL && key.state == MODE_SET && !wheel_turned_off_) {
        wheel_turned_off_ = true;
        modes_on_ += ALTERNATE_SCROLL_OFF;
        send(ALTERNATE_SCROLL_OFF);
        terminal_signals::set_leave_bytes(leave_bytes());
    }
    return true;
}

WaitResult CursesTerminal::wait(int max_polls) {
    max_polls = std::max(max_polls, 1);
    render();
    held_errors::trim();
    const auto start = SteadyClock::now();
    TerminalKey key;
    Woke woke = Woke::recheck;
    // Pasted text is no key for the game: its opening alone is one ignored key.
    do {
        woke = next_input(start + max_polls * POLL_LENGTH, key);
    } while (woke == Woke::recheck && game_key(key).kind == KeyKind::none);
    if (woke == Woke::timeout) return {Key{}, max_polls};
    const auto elapsed = SteadyClock::now() - start;
    const int polls = std::clamp(
        static_cast<int>((elapsed + POLL_LENGTH - std::chrono::nanoseconds(1)) / POLL_LENGTH), 1,
        max_polls);
    if (woke == Woke::closed) return {Key{KeyKind::closed, 0}, polls};
    return {game_key(key), polls};
}

TextKey CursesTerminal::read_text_key() {
    for (;;) {
        render();
        TerminalKey key;
        if (next_input(std::nullopt, key) != Woke::recheck) return {TextKeyKind::closed, {}};
        if (std::optional<TextKey> text = text_key(key)) return *text;
    }
}

// As next_input, without waiting and without drawing: what is decoded, then what the
// terminal has sent meanwhile.
std::optional<TextKey> CursesTerminal::ready_text_key() {
    for (;;) {
        if (input_.ended() || !check_foreground()) return std::nullopt;
        follow_resize();
        std::optional<TerminalKey> key = input_.next_key();
        if (!key && input_.read_waiting()) key = input_.next_key();
        if (!key) return std::nullopt;
        if (*key == REPAINT_KEY) {
            reclaim_terminal();
            continue;
        }
        if (answer_report(*key)) continue;
        if (renderer_.too_small()) continue;
        if (std::optional<TextKey> text = text_key(*key)) return text;
    }
}

// Waits for one key until the deadline, or for ever without one. Resizes are dealt with
// on the way and the wait goes on; keys typed while the terminal is too small are
// dropped, since the player cannot see what they would do.
Woke CursesTerminal::next_input(std::optional<SteadyClock::time_point> deadline, TerminalKey& key) {
    for (;;) {
        if (input_.ended()) return Woke::closed;
        // In the background the keyboard is the shell's: a read would stop the game.
        const bool foreground = check_foreground();
        follow_resize();
        if (std::optional<TerminalKey> decoded = input_.next_key()) {
            if (*decoded == REPAINT_KEY) {
                reclaim_terminal();
                continue;
            }
            if (answer_report(*decoded)) continue;
            if (renderer_.too_small()) continue;
            key = *decoded;
            return Woke::recheck;
        }
        const Woke woke = input_.wait(deadline, foreground);
        if (woke != Woke::recheck) return woke;
    }
}

bool CursesTerminal::read_input_while_busy() {
    if (closed()) return false;
    // In the background the keyboard is the shell's: a read would stop the game.
    if (!check_foreground()) return !closed();
    follow_resize();
    if (!input_.read_waiting()) return false;
    while (std::optional<TerminalKey> key = input_.next_decoded()) {
        if (*key == REPAINT_KEY)
            reclaim_terminal();
        else if (!answer_report(*key))
            input_.keep_for_later(*key);
    }
    return true;
}

// Ctrl-S and Ctrl-Q are keys like any other while the game runs; with the terminal's
// flow control on, Ctrl-S would freeze the screen while the keys typed went on acting.
// ncurses records the modes, so they hold again after a suspension; endwin and the signal
// handlers put back the shell's.
void CursesTerminal::stop_flow_control() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

// False while the game is in the background, where the terminal is the shell's and the
// game writes nothing, and once the terminal is gone. Back in the foreground after a stop
// (the shell has set its own modes meanwhile, may have written anything, and the size
// may have changed unseen: SIGWINCH went to the shell) it enters its screen again and
// takes back its own modes, with nothing written on the shell's screen first: the stop
// left it already, and curses' own leave would move the shell's cursor.
bool CursesTerminal::check_foreground() {
    const bool continued = terminal_signals::consume_continue();
    const bool was_background = background_;
    // Asked at every wake-up, not only after a continue: when the session's shell ends,
    // a background job gets no hang-up, nor does a game that ignores it, and the terminal
    // stays open while another process holds it.
    if (!controlling_) {
        background_ = false;
    } else {
        const Foreground holder = terminal_signals::foreground();
        // No foreground to ask for: the terminal hung up, or the session that had it ended
        // (a closed window takes the shell with it). Asking again would find the same.
        if (holder == Foreground::none || holder == Foreground::lost) {
            input_.lose(HANGUP_STATUS);
            return false;
        }
        background_ = holder == Foreground::other;
    }
    if (background_) return false;
    if (!continued && !was_background) return true;
    // After a stop by SIGSTOP, or one in the background, the game's screen is still up
    // and is not entered twice.
    if (terminal_signals::consume_screen_left()) send(enter_screen_);
    reclaim_terminal();
    return true;
}

void CursesTerminal::reclaim_terminal() {
    tcsetattr(STDIN_FILENO, TCSANOW, &game_modes_);
    send(plain_text_ + (renderer_.caret_shown() ? cursor_shown_ : cursor_hidden_) + modes_on_);
    fit_new_size();
    render();
}

void CursesTerminal::render() {
    if (!active_ || !check_foreground()) return;
    terminal_signals::begin_drawing();
    renderer_.draw();
    terminal_signals::end_drawing();
}

// What was written to standard error meanwhile comes last, on the normal screen.
void CursesTerminal::give_back() {
    give_back_modes(true);
    held_errors::release();
    terminal_signals::release_ending();
}

// Puts the terminal back with every ending signal held off, so that none can cut it
// short; give_back and give_back_leaving_screen let them act again once all is written.
// The bytes are the same a signal would write: curses' own last words (a cursor move of
// its choosing, its tcsetattr, which from the background would stop the game with
// SIGTTOU) go nowhere. False when it was already given back.
bool CursesTerminal::give_back_modes(bool to_bottom) {
    if (!active_) return false;
    active_ = false;
    terminal_signals::block_ending();
    const int terminal = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    endwin();
    delscreen(curses_);
    if (terminal >= 0) {
        dup2(terminal, STDOUT_FILENO);
        ::close(terminal);
    }
    terminal_signals::give_terminal_back(to_bottom);
    terminal_signals::uninstall();
    return true;
}

// Quit's notice stays where the game drew it, in the normal character set.
void CursesTerminal::give_back_leaving_screen() {
    if (!give_back_modes(false)) return;
    send(plain_text_ + clear_bytes_ + renderer_.closing_copy());
    held_errors::release();
    terminal_signals::release_ending();
}

// How often a game started in the background looks whether it has the terminal yet.
constexpr int FOREGROUND_CHECK_MS = 200;

// Started in the background (`reversi &`), the game leaves the terminal alone until its
// process group has it (a shell's fg, or any hand-over): setting the modes from behind
// the shell would stop the game, and drawing would write over the shell's lines. The
// first ending signal meanwhile, or 0.
int wait_for_the_foreground() {
    while (terminal_signals::foreground() == Foreground::other) {
        if (const int signo = terminal_signals::ending_signal(); signo != 0) return signo;
        pollfd wake{terminal_signals::wake_fd(), POLLIN, 0};
        if (::poll(&wake, 1, FOREGROUND_CHECK_MS) > 0) terminal_signals::drain_wake();
    }
    return terminal_signals::ending_signal();
}

}  // namespace

bool Terminal::ending_requested() {
    return terminal_signals::ending_signal() != 0;
}

int Terminal::finish(int status, bool leave_screen) {
    if (leave_screen && !closed())
        give_back_leaving_screen();
    else
        give_back();
    if (const std::optional<int> signo = end_signal()) terminal_signals::end_by_signal(*signo);
    return end_status().value_or(status);
}

OpenedTerminal open_terminal(TextScreen& screen) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return {nullptr, "standard input and output must be a terminal"};
    use_environment_locale();
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return {nullptr, "TERM is not set"};
    if (std::optional<std::string> problem = terminal_type_problem(term))
        return {nullptr, *problem};
    termios shell_modes{};
    if (tcgetattr(STDIN_FILENO, &shell_modes) != 0)
        return {nullptr, std::string("cannot read the terminal's modes: ") + std::strerror(errno)};
    // Caught before ncurses starts, so that it leaves these signals to us.
    if (!terminal_signals::install())
        return {nullptr, std::string("cannot create a pipe: ") + std::strerror(errno)};
    if (const int signo = wait_for_the_foreground(); signo != 0) {
        terminal_signals::uninstall();
        terminal_signals::end_by_signal(signo);
    }
    // The library needs a descriptor to read the type's entry again; without one it would
    // fail without saying why.
    if (const int shortage = system_shortage(0); shortage != 0) {
        terminal_signals::uninstall();
        return {nullptr, std::string("cannot open the terminal: ") + std::strerror(shortage)};
    }
    errno = 0;
    SCREEN* curses = newterm(term, stdout, stdin);
    if (curses == nullptr) {
        // The type was readable a moment ago, so what failed is most likely the system.
        const int shortage = system_shortage(errno);
        terminal_signals::uninstall();
        if (shortage != 0)
            return {nullptr, std::string("cannot open the terminal: ") + std::strerror(shortage)};
        return {nullptr, "cannot open the terminal \"" + std::string(term) + "\""};
    }
    set_term(curses);
    auto terminal = std::make_unique<CursesTerminal>(screen, curses, shell_modes);
    terminal->start();
    return {std::move(terminal), {}};
}
