#include "platform/terminal/terminal.h"

// Functions rather than macros: curses' move() and clear() would swallow std::move and
// TextScreen::clear.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>

#include "platform/keys/key_decoder.h"
#include "platform/keys/key_map.h"
#include "platform/screen/cp437.h"
#include "platform/terminal/signals.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long one of the game's keyboard polls lasts.
constexpr auto POLL_LENGTH = std::chrono::milliseconds(1);
// Long enough for an escape sequence to arrive whole, short enough that a lone Escape
// does not hold up the blink.
constexpr int ESCAPE_DELAY_MS = 25;
// How often the game looks whether it is back in the foreground, where nothing tells it
// (a shell's fg sends SIGCONT, but not every job control does).
constexpr int BACKGROUND_CHECK_MS = 200;
// Readable-but-empty wake-ups in a row that mean the terminal is gone (end of input).
constexpr int LOST_AFTER_EMPTY_READS = 8;
// What one read takes from the terminal at most; more waits for the next.
constexpr std::size_t READ_CHUNK = 256;

// Ctrl-L: the screen drawn again whole, as in any full-screen program.
constexpr TerminalKey REPAINT_KEY = typed_key(0x0C);

constexpr int MIN_ROWS = SCREEN_ROWS - 1;
constexpr int MIN_COLS = SCREEN_COLS;

// The terminal database's names for the keys the game or the line editor uses. They add
// to the standard forms the decoder knows, never replace them.
struct NamedKey {
    const char* capability;
    SpecialKey key;
};
constexpr std::array terminfo_keys{
    NamedKey{"kcuu1", SpecialKey::up},         NamedKey{"kcud1", SpecialKey::down},
    NamedKey{"kcub1", SpecialKey::left},       NamedKey{"kcuf1", SpecialKey::right},
    NamedKey{"khome", SpecialKey::home},       NamedKey{"kend", SpecialKey::end},
    NamedKey{"kdch1", SpecialKey::delete_key}, NamedKey{"kich1", SpecialKey::insert},
    NamedKey{"kent", SpecialKey::enter},       NamedKey{"kf1", SpecialKey::f1},
    NamedKey{"kf2", SpecialKey::f2},           NamedKey{"kf3", SpecialKey::f3},
    NamedKey{"kf4", SpecialKey::f4},           NamedKey{"kf5", SpecialKey::f5},
};

// A terminfo string without its padding ("$<5>"), to be written as it is.
std::string terminfo_bytes(const char* capability) {
    const char* s = tigetstr(capability);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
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

// `bytes` without any `drop` in it.
std::string without(std::string bytes, std::string_view drop) {
    for (std::size_t at = bytes.find(drop); at != std::string::npos; at = bytes.find(drop, at))
        bytes.erase(at, drop.size());
    return bytes;
}

std::string terminfo_bytes_or(const char* capability, const char* standard) {
    std::string bytes = terminfo_bytes(capability);
    return bytes.empty() ? standard : bytes;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The lack of descriptors or memory behind a failure of the terminal library, which reports
// only that it found no terminal type (and leaves errno at its last path tried); 0 when
// the system has room and the failure is the type's own. A descriptor is tried for the
// one, errno after the failure tells the other.
int system_shortage(int error_after) {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) return errno;
    ::close(probe);
    return error_after == ENOMEM ? ENOMEM : 0;
}

// Why the terminal named by TERM cannot show the game, or nothing when it can.
std::optional<std::string> terminal_type_problem(const char* term) {
    int error = 0;
    errno = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        if (const int shortage = system_shortage(errno))
            return std::string("cannot read the terminal type: ") + std::strerror(shortage);
        if (error < 0) return std::string("no terminal database found");
        return "unknown terminal type \"" + std::string(term) + "\"";
    }
    const char* cup = tigetstr("cup");
    const bool addressable =
        cup != nullptr && cup != reinterpret_cast<const char*>(-1) && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!addressable) return "terminal type \"" + std::string(term) + "\" cannot move the cursor";
    return std::nullopt;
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

// How the 25 screen rows fit the terminal: as they are from 25 rows on; at exactly 24
// rows without row 2, which the game never writes; below that not at all.
enum class Layout : std::uint8_t { whole, without_row_2, too_small };

Layout layout_for(int rows, int cols) {
    if (rows < MIN_ROWS || cols < MIN_COLS) return Layout::too_small;
    return rows == MIN_ROWS ? Layout::without_row_2 : Layout::whole;
}

class CursesTerminal final : public Terminal {
  public:
    CursesTerminal(TextScreen& screen, SCREEN* curses, const termios& shell_modes)
        : screen_(screen), curses_(curses), shell_modes_(shell_modes) {}
    ~CursesTerminal() override { restore(); }
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void start();

    Key poll() override { return wait(1).key; }
    WaitResult wait(int max_polls) override;
    TextKey read_text_key() override;
    bool closed() const override { return end_status_.has_value(); }

    void render() override;
    void restore() override;
    void restore_leaving_screen() override;
    std::optional<int> end_status() const override { return end_status_; }
    bool take_input_while_busy() override;

    // Draws every cell again from the game's copy, whatever is on the terminal now.
    void repaint_whole_screen();

  private:
    enum class Woke : std::uint8_t { input, timeout, closed };

    Woke next_input(std::optional<SteadyClock::time_point> deadline, TerminalKey& key);
    std::optional<TerminalKey> next_decoded();
    bool take_foreground();
    bool give_back();
    bool read_terminal();
    void stop_flow_control();
    void take_new_size();
    void draw_size_notice();
    void send_changes();
    void place_caret();
    int terminal_row(int screen_row) const;
    // A row without its trailing blanks, and any cells, as this terminal shows them.
    std::string row_text(int row) const;
    std::string cells_text(std::string bytes) const;

    TextScreen& screen_;
    SCREEN* curses_;
    termios shell_modes_;
    // The game's own modes, kept apart: after a stop the terminal holds the shell's.
    termios game_modes_{};
    bool active_ = true;
    bool background_ = false;
    bool utf8_ = false;
    std::array<cchar_t, 256> wide_cells_{};
    std::array<chtype, 256> ascii_cells_{};
    Layout layout_ = Layout::whole;
    bool full_redraw_ = true;
    bool caret_shown_ = false;
    int empty_reads_ = 0;
    KeyDecoder decoder_{false};
    SteadyClock::time_point escape_deadline_{};
    std::optional<int> end_status_;
    std::string clear_bytes_;
    std::string modes_on_, modes_off_;
    std::deque<TerminalKey> typed_ahead_;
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

    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    decoder_ = KeyDecoder(utf8_);
    for (const NamedKey& k : terminfo_keys) decoder_.add_key(terminfo_bytes(k.capability), k.key);
    for (int byte = 0; byte < 256; ++byte) {
        const Cp437Glyph& glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
        ascii_cells_[byte] = static_cast<unsigned char>(glyph.ascii);
        wchar_t wide[2] = {static_cast<unsigned char>(glyph.ascii), 0};
        std::mbstate_t state{};
        wchar_t decoded = 0;
        if (utf8_ &&
            std::mbrtowc(&decoded, glyph.utf8.data(), glyph.utf8.size(), &state) ==
                glyph.utf8.size() &&
            wcwidth(decoded) == 1)
            wide[0] = decoded;
        setcchar(&wide_cells_[byte], wide, A_NORMAL, 0, nullptr);
    }

    clear_bytes_ = terminfo_bytes("clear");
    // The keys are read by the decoder, which knows every form, so ncurses' keypad mode is
    // not needed. Of the keypad-transmit string only the cursor-key part is sent: its
    // Escape = would switch the keypad to application mode, where some terminals send
    // digits whatever NumLock says. Pastes come bracketed, so they are not keystrokes;
    // a terminal without that mode ignores the request.
    modes_on_ = without(terminfo_bytes("smkx"), "\x1B=") + terminfo_bytes_or("BE", "\x1B[?2004h");
    modes_off_ = without(terminfo_bytes("rmkx"), "\x1B>") + terminfo_bytes_or("BD", "\x1B[?2004l");
    write_all(STDOUT_FILENO, modes_on_);
    terminal_signals::arm_crash_restore(
        terminfo_bytes("sgr0") + terminfo_bytes("cnorm") + modes_off_ + terminfo_bytes("rmcup"),
        shell_modes_);
    layout_ = layout_for(LINES, COLS);
}

WaitResult CursesTerminal::wait(int max_polls) {
    max_polls = std::max(max_polls, 1);
    render();
    const auto start = SteadyClock::now();
    TerminalKey key;
    Woke woke = Woke::input;
    // Pasted text is no key for the game: its opening alone is one ignored key.
    do {
        woke = next_input(start + max_polls * POLL_LENGTH, key);
    } while (woke == Woke::input && game_key(key).kind == KeyKind::none);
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
        if (next_input(std::nullopt, key) != Woke::input) return {TextKeyKind::closed, {}};
        if (std::optional<TextKey> text = text_key(key)) return *text;
    }
}

// Waits for one key until the deadline, or for ever without one. Resizes are dealt with
// on the way and the wait goes on; keys typed while the terminal is too small are
// dropped, since the player cannot see what they would do. The same poll waits out the
// escape delay of a key that has not come whole.
CursesTerminal::Woke CursesTerminal::next_input(std::optional<SteadyClock::time_point> deadline,
                                                TerminalKey& key) {
    for (;;) {
        if (closed()) return Woke::closed;
        if (const int signo = terminal_signals::ending_signal(); signo != 0) {
            end_status_ = 128 + signo;
            return Woke::closed;
        }
        // In the background the keyboard is the shell's: a read would stop the game.
        const bool foreground = take_foreground();
        if (terminal_signals::take_resize()) {
            take_new_size();
            render();
        }
        if (std::optional<TerminalKey> decoded = next_decoded()) {
            if (*decoded == REPAINT_KEY) {
                repaint_whole_screen();
                continue;
            }
            if (layout_ == Layout::too_small) continue;
            key = *decoded;
            return Woke::input;
        }
        const auto now = SteadyClock::now();
        if (decoder_.waiting() && now >= escape_deadline_) {
            decoder_.time_passed();
            continue;
        }
        std::optional<SteadyClock::time_point> until = deadline;
        if (decoder_.waiting())
            until = std::min(deadline.value_or(escape_deadline_), escape_deadline_);
        int timeout_ms = -1;
        if (until) {
            const auto left = *until - now;
            if (left <= SteadyClock::duration::zero()) return Woke::timeout;
            timeout_ms =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        if (!foreground)
            timeout_ms =
                timeout_ms < 0 ? BACKGROUND_CHECK_MS : std::min(timeout_ms, BACKGROUND_CHECK_MS);
        pollfd fds[2] = {{foreground ? STDIN_FILENO : -1, POLLIN, 0},
                         {terminal_signals::wake_fd(), POLLIN, 0}};
        if (::poll(fds, 2, timeout_ms) < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            end_status_ = TERMINAL_LOST_STATUS;
            return Woke::closed;
        }
        if (fds[1].revents != 0) terminal_signals::drain_wake();
        if ((fds[0].revents & POLLHUP) != 0) {
            end_status_ = HANGUP_STATUS;
            return Woke::closed;
        }
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) {
            end_status_ = TERMINAL_LOST_STATUS;
            return Woke::closed;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            empty_reads_ = 0;
        } else if (!read_terminal()) {
            return Woke::closed;
        }
    }
}

std::optional<TerminalKey> CursesTerminal::next_decoded() {
    if (typed_ahead_.empty()) return decoder_.take();
    const TerminalKey key = typed_ahead_.front();
    typed_ahead_.pop_front();
    return key;
}

bool CursesTerminal::take_input_while_busy() {
    if (closed()) return false;
    // In the background the keyboard is the shell's: a read would stop the game.
    if (!take_foreground()) return true;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0) {
        if ((fd.revents & POLLHUP) != 0) {
            end_status_ = HANGUP_STATUS;
            return false;
        }
        if ((fd.revents & (POLLERR | POLLNVAL)) != 0) {
            end_status_ = TERMINAL_LOST_STATUS;
            return false;
        }
        if ((fd.revents & POLLIN) != 0 && !read_terminal()) return false;
    }
    while (std::optional<TerminalKey> key = decoder_.take()) {
        if (*key == REPAINT_KEY)
            repaint_whole_screen();
        else
            typed_ahead_.push_back(*key);
    }
    return true;
}

// Hands what the terminal has to the decoder, without blocking: poll said it is readable,
// and FIONREAD says how much is there. False once the terminal is gone: hung up, at an
// end of input that lasts (readable yet empty, again and again: things like ssh can leave
// a dead tty behind, and polling it again would spin), or failing to read.
bool CursesTerminal::read_terminal() {
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) {
        end_status_ = HANGUP_STATUS;
        return false;
    }
    if (waiting <= 0) {
        if (++empty_reads_ < LOST_AFTER_EMPTY_READS) return true;
        end_status_ = TERMINAL_LOST_STATUS;
        return false;
    }
    char buffer[READ_CHUNK];
    const ssize_t n = read(STDIN_FILENO, buffer,
                           std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(waiting)));
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return true;
        end_status_ = errno == EIO ? HANGUP_STATUS : TERMINAL_LOST_STATUS;
        return false;
    }
    if (n == 0) {
        if (++empty_reads_ < LOST_AFTER_EMPTY_READS) return true;
        end_status_ = TERMINAL_LOST_STATUS;
        return false;
    }
    empty_reads_ = 0;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    escape_deadline_ = SteadyClock::now() + std::chrono::milliseconds(ESCAPE_DELAY_MS);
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
// game writes nothing. Back in the foreground after a stop (the shell has set its own
// modes meanwhile, and may have written anything) it takes back its own modes and draws
// the whole screen again.
bool CursesTerminal::take_foreground() {
    const bool continued = terminal_signals::take_continued();
    if (!continued && !background_) return true;
    background_ = tcgetpgrp(STDIN_FILENO) != getpgrp();
    if (background_) return false;
    // Curses then comes back whole on its next refresh (screen and cursor); the modes it
    // does not know of were turned off for the shell and go back on.
    endwin();
    tcsetattr(STDIN_FILENO, TCSANOW, &game_modes_);
    write_all(STDOUT_FILENO, modes_on_);
    repaint_whole_screen();
    return true;
}

void CursesTerminal::repaint_whole_screen() {
    full_redraw_ = true;
    render();
}

void CursesTerminal::take_new_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    layout_ = layout_for(LINES, COLS);
    full_redraw_ = true;
}

void CursesTerminal::render() {
    if (!active_ || !take_foreground()) return;
    terminal_signals::begin_drawing();
    if (full_redraw_) {
        full_redraw_ = false;
        erase();
        clearok(curscr, TRUE);
        screen_.mark_all_changed();
        if (layout_ == Layout::too_small) draw_size_notice();
    }
    if (layout_ != Layout::too_small) send_changes();
    screen_.clear_changes();
    place_caret();
    refresh();
    if (screen_.take_bells() > 0) beep();
    terminal_signals::end_drawing();
}

void CursesTerminal::draw_size_notice() {
    const std::string notice[] = {
        "Terminal too small: " + std::to_string(COLS) + "x" + std::to_string(LINES),
        "Reversi needs " + std::to_string(MIN_COLS) + "x" + std::to_string(MIN_ROWS) + ".",
        "Enlarge it to go on.",
    };
    for (int i = 0; i < static_cast<int>(std::size(notice)) && i < LINES; ++i)
        mvaddnstr(i, 0, notice[i].c_str(), COLS);
}

void CursesTerminal::send_changes() {
    std::array<cchar_t, SCREEN_COLS> wide{};
    std::array<chtype, SCREEN_COLS + 1> ascii{};
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const int y = terminal_row(row);
        if (y < 0) continue;
        for (int col = 1; col <= SCREEN_COLS;) {
            if (!screen_.changed(row, col)) {
                ++col;
                continue;
            }
            int n = 0;
            for (; col + n <= SCREEN_COLS && screen_.changed(row, col + n); ++n) {
                const std::uint8_t byte = screen_.at(row, col + n);
                wide[n] = wide_cells_[byte];
                ascii[n] = ascii_cells_[byte];
            }
            if (utf8_)
                mvadd_wchnstr(y, col - 1, wide.data(), n);
            else
                mvaddchnstr(y, col - 1, ascii.data(), n);
            col += n;
        }
    }
}

// The terminal's cursor shows only while a line of text is typed; the game draws its own.
void CursesTerminal::place_caret() {
    const std::optional<ScreenPoint> caret = screen_.caret();
    const int y = caret ? terminal_row(caret->row) : -1;
    const bool show = y >= 0;
    if (show) move(y, std::clamp(caret->col, 1, SCREEN_COLS) - 1);
    if (show != caret_shown_) {
        leaveok(stdscr, show ? FALSE : TRUE);
        curs_set(show ? 1 : 0);
        caret_shown_ = show;
    }
}

int CursesTerminal::terminal_row(int screen_row) const {
    switch (layout_) {
        case Layout::whole:
            return screen_row - 1;
        case Layout::without_row_2:
            return screen_row == 1 ? 0 : screen_row == 2 ? -1 : screen_row - 2;
        case Layout::too_small:
            break;
    }
    return -1;
}

std::string CursesTerminal::row_text(int row) const {
    std::string bytes = screen_.row_bytes(row);
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
    return cells_text(bytes);
}

std::string CursesTerminal::cells_text(std::string bytes) const {
    if (utf8_) return cp437_to_utf8(bytes);
    for (char& ch : bytes) ch = cp437_glyph(static_cast<std::uint8_t>(ch)).ascii;
    return bytes;
}

void CursesTerminal::restore() {
    give_back();
    terminal_signals::release_ending();
}

// Puts the terminal back with every ending signal held off, so that none can cut it
// short; restore and restore_leaving_screen let them act again once all is written.
// False when it was already given back.
bool CursesTerminal::give_back() {
    if (!active_) return false;
    active_ = false;
    terminal_signals::block_ending();
    // From the background the terminal is the shell's: curses' last words go nowhere
    // (and its tcsetattr, failing there, cannot stop the game with SIGTTOU).
    if (const pid_t group = tcgetpgrp(STDIN_FILENO); group >= 0 && group != getpgrp()) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
    curs_set(1);
    endwin();
    write_all(STDOUT_FILENO, modes_off_);
    delscreen(curses_);
    terminal_signals::uninstall();
    return true;
}

void CursesTerminal::restore_leaving_screen() {
    if (!give_back()) return;
    // The terminal's cursor ends where the screen's write position is, so whatever
    // follows the game (the shell's prompt) comes where the game's next text would.
    const ScreenPoint end = screen_.position();
    std::string out = clear_bytes_;
    for (int row = 1; row < end.row; ++row) out += row_text(row) + '\n';
    if (end.col > SCREEN_COLS)
        out += row_text(end.row) + '\n';
    else
        out += cells_text(screen_.row_bytes(end.row).substr(0, end.col - 1));
    write_all(STDOUT_FILENO, out);
    terminal_signals::release_ending();
}

}  // namespace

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
