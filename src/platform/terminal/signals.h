// Signals while the game owns the terminal. SIGINT, SIGTERM, SIGHUP and SIGWINCH are only
// recorded, and wake the keyboard's wait through a pipe; the keyboard acts on them. Every
// other signal that would end the program (the crash signals, SIGQUIT, SIGUSR1, SIGALRM,
// the real-time signals...) puts the terminal back with bytes prepared in advance, then
// ends the program as it would have; every ending signal is blocked meanwhile, and the
// first one received decides how the program ends. SIGTSTP puts the terminal back the
// same way and stops the program; SIGCONT (after any stop) is recorded for the terminal
// to take itself back. SIGTTOU is blocked while the terminal is put back, so that it is
// put back whole even when the shell has taken it already. SIGPIPE and SIGXFSZ are
// ignored, so that a write that would raise them fails instead.
#pragma once

#include <cstdint>
#include <string>

struct termios;

// Who has the terminal on standard input in the foreground: the game's process group,
// another one, nobody (not the game's controlling terminal, so no job control to ask
// about), or nobody any more (it hung up, or the session that had it ended).
enum class Foreground : std::uint8_t { game, other, none, lost };

namespace terminal_signals {

// Creates the wake pipe, catches the recorded signals and ignores SIGPIPE and SIGXFSZ;
// false when the pipe fails. Signals that were ignored when the program started stay
// ignored (nohup).
bool install();
// From now on every other ending signal, and a stop, gives the terminal back before it
// acts: writes the bottom line's bytes (while the terminal is in the game's hands) and
// `leave_bytes` to standard output, and sets the modes of standard input back to `modes`.
// From then on too, standard error is held (held_errors.h), and an ending signal writes
// it out after the terminal.
void arm_crash_restore(const std::string& leave_bytes, const termios& modes);
// What leaves the game's screen and modes, and what takes the cursor to the start of the
// bottom line and clears it there, as the terminal's modes and size change.
void set_leave_bytes(const std::string& bytes);
void set_bottom_line(const std::string& bytes);
// Gives the terminal back as a signal would (with the bottom line or not), once: false when
// the game's screen and modes are not on it (given back already, or left by a stop).
bool give_terminal_back(bool to_bottom);
// What the terminal's driver does for the key of `signo` (the game reads those keys
// itself): the terminal given back first, as a signal would give it back, the input
// not yet read flushed when `flush`, then `signo` sent to the game's process group, or to
// the game alone when `whole_group` is false. False, with nothing done, when the signal
// could not act now (ignored, as a parent may have set it, or blocked).
bool send_from_key(int signo, bool flush, bool whole_group);
// Puts every disposition back as install found it and closes the pipe.
void uninstall();
// Ends the program by `signo` with its default action, as if it had not been caught, so
// that a shell or a script that ran the game sees it killed by that signal and stops too.
[[noreturn]] void end_by_signal(int signo);

// While the terminal is given back: every ending signal waits. release_ending lets them
// act again, unless one was recorded first (the caller ends with its status anyway).
void block_ending();
void release_ending();

// Around a drawing of the screen: a stop meanwhile waits for its end, so the terminal
// is never given back in the middle of a control sequence.
void begin_drawing();
void end_drawing();
// Asked of the system each time; safe in a signal handler.
Foreground foreground();
// True once after each continue from a stop, whoever stopped the program.
bool consume_continue();
// True once after a stop that gave the terminal back (not one by SIGSTOP, nor one in the
// background), however many continues came since; the caller enters the screen again, and
// from then on it is held.
bool consume_screen_left();

// Readable when a recorded signal has arrived since the last drain.
int wake_fd();
void drain_wake();
// The first of SIGINT, SIGTERM and SIGHUP received, or 0.
int ending_signal();
// True once after each SIGWINCH.
bool consume_resize();

}  // namespace terminal_signals
