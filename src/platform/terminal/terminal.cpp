#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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
    void take_the_keys();
    bool act_on_signal_key(const TerminalKey& key);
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
    // The characters the driver turned into signals before the game took the terminal
    // (none where the shell's modes had signals off), and the signal of each.
    struct SignalKey {
        cc_t ch;
        int signo;
    };
    std::vector<SignalKey> signal_keys_;
    bool active_ = true;
    bool background_ = false;
    // Whether the terminal is the game's controlling one, which says who is in its
    // foreground; one that is not (opened by name) has no job control to ask about.
    bool controlling_ = true;
    std::string modes_on_, modes_off_;
    // The alternate screen, entered again on a continue; the normal attributes and
    // character set, the caret hidden and shown.
    std::string enter_screen_, plain_text_, caret_hidden_, caret_shown_;
    // What leaves the game's screen; the cursor to the bottom line's start and that line
    // cleared, which comes first, so that on a terminal without an alternate screen the
    // shell's lines follow below the board.
    std::string leave_screen_, clear_line_;
    // The terminal said it turns the wheel into arrows, or said nothing of it; the game
    // has turned that off.
    bool wheel_turned_off_ = false;
    // An answer about the mode, or about the attributes after it, has come.
    bool alternate_scroll_settled_ = false;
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
    take_the_keys();
    tcgetattr(STDIN_FILENO, &game_modes_);
    const Foreground holder = terminal_signals::foreground();
    controlling_ = holder == Foreground::game || holder == Foreground::other;

    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    input_.start(utf8);
    renderer_.start(utf8);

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
        plain_text_ += private_sequence(PrivateSequence::shift_in);
    caret_hidden_ = terminfo_bytes(Capability::caret_hidden);
    caret_shown_ = terminfo_bytes(Capability::caret_shown);
    // The keys are read by the decoder, which knows every form, so ncurses' keypad mode is
    // not needed. Of the keypad-transmit string only the cursor-key part is sent: its
    // Escape = would switch the keypad to application mode, where some terminals send
    // digits whatever NumLock says. Pastes come bracketed, so they are not keystrokes;
    // a terminal without that mode ignores the request.
    modes_on_ = without(terminfo_bytes(Capability::keypad_on),
                        private_sequence(PrivateSequence::keypad_application)) +
                terminfo_bytes(Capability::paste_on);
    modes_off_ = without(terminfo_bytes(Capability::keypad_off),
                         private_sequence(PrivateSequence::keypad_numeric)) +
                 terminfo_bytes(Capability::paste_off);
    // Alternate scroll is a mode of the alternate screen: a type without one is not asked.
    std::string questions;
    if (!enter_screen_.empty())
        questions = std::string(private_sequence(PrivateSequence::alternate_scroll_query)) +
                    std::string(private_sequence(PrivateSequence::attributes_query));
    send(plain_text_ + modes_on_ + questions);
    terminal_signals::arm_crash_restore(leave_bytes(), shell_modes_);
    fit_new_size();
}

// Normal text, the caret shown, the modes the game set and its screen left.
std::string CursesTerminal::leave_bytes() const {
    const std::string_view wheel_back =
        wheel_turned_off_ ? private_sequence(PrivateSequence::alternate_scroll_on) : "";
    return terminfo_bytes(Capability::attributes_off) + caret_shown_ + modes_off_ +
           std::string(wheel_back) + leave_screen_;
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

// Some terminals turn the mouse wheel into arrow keys on the alternate screen ("alternate
// scroll"), which would walk the board's cursor. The game asks whether the mode is set and
// turns it off only then, so that it gives back exactly what it found. Then it asks for
// the terminal's attributes, which every terminal answers, in order: an answer about
// those with none about the mode before it is a terminal that has the mode without saying
// so (alacritty), or none at all; the mode is turned off there too, and on again at the
// end, as such a terminal has it by default. A terminal's answer is no key. True when
// `key` was one.
bool CursesTerminal::answer_report(const TerminalKey& key) {
    if (!key.report) return false;
    const bool unanswered = key.ch == ATTRIBUTES_REPORT && !alternate_scroll_settled_;
    if (key.ch == ALTERNATE_SCROLL || key.ch == ATTRIBUTES_REPORT) alternate_scroll_settled_ = true;
    if (((key.ch == ALTERNATE_SCROLL && key.state == MODE_SET) || unanswered) &&
        !wheel_turned_off_) {
        wheel_turned_off_ = true;
        const std::string_view off = private_sequence(PrivateSequence::alternate_scroll_off);
        modes_on_ += off;
        send(off);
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
        if (act_on_signal_key(*key)) continue;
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
            if (act_on_signal_key(*decoded)) continue;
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
        if (act_on_signal_key(*key)) continue;
        if (*key == REPAINT_KEY)
            reclaim_terminal();
        else if (!answer_report(*key))
            input_.keep_for_later(*key);
    }
    return true;
}

// Ctrl-S and Ctrl-Q are keys like any other while the game runs; with the terminal's
// flow control on, Ctrl-S would freeze the screen while the keys typed went on acting.
// The keys that send a signal are read by the game too, as a full-screen editor reads
// them: the driver would signal a launcher in the game's process group at the same
// instant as the game, and the launcher's shell would write its lines before the game had
// given the terminal back. ncurses records the modes, so they hold again after a
// suspension; endwin and the signal handlers put back the shell's.
void CursesTerminal::take_the_keys() {
    if ((shell_modes_.c_lflag & ISIG) != 0) {
        for (const auto& [index, signo] :
             {std::pair{VINTR, SIGINT}, std::pair{VQUIT, SIGQUIT}, std::pair{VSUSP, SIGTSTP}}) {
            const cc_t ch = shell_modes_.c_cc[index];
            if (ch != static_cast<cc_t>(_POSIX_VDISABLE)) signal_keys_.push_back({ch, signo});
        }
    }
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

// A typed key that the driver would have turned into a signal does what the signal
// does, once the terminal is given back: a launcher that stops or ends with the game
// then finds the terminal as its shell left it. Without job control on this terminal
// (not the game's controlling one) no shell could continue a stop, so the suspend key
// does nothing; so does the key of a signal the game's parent ignores. Pasted text is
// text. True when `key` was one of these keys.
bool CursesTerminal::act_on_signal_key(const TerminalKey& key) {
    if (key.pasted || key.report) return false;
    if (key.kind != TerminalKey::Kind::character && key.kind != TerminalKey::Kind::byte)
        return false;
    const auto found = std::find_if(signal_keys_.begin(), signal_keys_.end(),
                                    [&](const SignalKey& s) { return s.ch == key.ch; });
    if (found == signal_keys_.end()) return false;
    if (found->signo == SIGTSTP && !controlling_) return true;
    const bool flush = (shell_modes_.c_lflag & NOFLSH) == 0;
    if (terminal_signals::send_from_key(found->signo, flush, controlling_) && flush)
        input_.discard();
    return true;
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
    send(plain_text_ + (renderer_.caret_shown() ? caret_shown_ : caret_hidden_) + modes_on_);
    fit_new_size();
    render();
}

void CursesTerminal::render() {
    // An ending signal may have come from a key, which gave the terminal back already.
    if (!active_ || terminal_signals::ending_signal() != 0 || !check_foreground()) return;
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

// Quit's notice stays where the game drew it, in the normal character set, on a screen of
// its own: from the bottom line a line feed for each row scrolls what the shell had on the
// screen up into the terminal's history, where erasing it would lose it.
void CursesTerminal::give_back_leaving_screen() {
    const std::string fresh_screen = terminfo_cursor_address(LINES - 1, 0) +
                                     std::string(static_cast<std::size_t>(LINES), '\n') +
                                     terminfo_cursor_address(0, 0);
    if (!give_back_modes(false)) return;
    send(plain_text_ + fresh_screen + renderer_.closing_copy());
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
    // The size is the terminal's own: a guess (the type's default) would draw a board the
    // player may not see whole.
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return {nullptr, "cannot read the terminal's size (stty rows N cols N sets it)"};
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
    // LINES and COLUMNS are another program's idea of the size, and may be stale: curses
    // asks the terminal instead.
    use_env(FALSE);
    use_tioctl(TRUE);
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
