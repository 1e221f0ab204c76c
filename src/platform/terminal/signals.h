// Signals while the game owns the terminal. SIGINT, SIGTERM, SIGHUP and SIGWINCH are only
// recorded, and wake the keyboard's wait through a pipe; the keyboard acts on them. Every
// other signal that would end the program (the crash signals, SIGQUIT, SIGUSR1, SIGALRM,
// the real-time signals...) puts the terminal back with bytes prepared in advance, then
// ends the program as it would have; every ending signal is blocked meanwhile, and the
// first one received decides how the program ends. SIGTSTP puts the terminal back the
// same way and stops the program; SIGCONT (after any stop) is recorded for the terminal
// to take itself back. SIGPIPE and SIGXFSZ are ignored, so that a write that would raise
// them fails instead.
#pragma once

#include <string>

struct termios;

namespace terminal_signals {

// Creates the wake pipe, catches the recorded signals and ignores SIGPIPE and SIGXFSZ;
// false when the pipe fails. Signals that were ignored when the program started stay
// ignored (nohup).
bool install();
// From now on every other ending signal writes `restore_bytes` to standard output and
// sets the terminal modes of standard input back to `modes` before it is raised again.
void arm_crash_restore(const std::string& restore_bytes, const termios& modes);
// From then on too, what is written to standard error while it is a terminal is held,
// and written there once the terminal is given back: by an ending signal as above, or
// by give_back_errors.
void give_back_errors();
// Puts every disposition back as install found it and closes the pipe.
void uninstall();

// While the terminal is given back: every ending signal waits. release_ending lets them
// act again, unless one was recorded first (the caller ends with its status anyway).
void block_ending();
void release_ending();

// Around a drawing of the screen: a stop meanwhile waits for its end, so the terminal
// is never given back in the middle of a control sequence.
void begin_drawing();
void end_drawing();
// True once after each continue from a stop, whoever stopped the program.
bool take_continued();
// True once after a stop that gave the terminal back (not one by SIGSTOP, nor one in the
// background), however many continues came since.
bool take_screen_left();

// Readable when a recorded signal has arrived since the last drain.
int wake_fd();
void drain_wake();
// The first of SIGINT, SIGTERM and SIGHUP received, or 0.
int ending_signal();
// True once after each SIGWINCH.
bool take_resize();

}  // namespace terminal_signals
