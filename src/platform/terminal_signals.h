// Signals while the game owns the terminal. SIGINT, SIGTERM, SIGHUP and SIGWINCH are only
// recorded, and wake the keyboard's wait through a pipe; the keyboard acts on them. Crash
// signals put the terminal back with bytes prepared in advance, then kill the program as
// they would have.
#pragma once

#include <string>

struct termios;

namespace terminal_signals {

// Creates the wake pipe and catches the recorded signals; false when the pipe fails.
// Signals that were ignored when the program started stay ignored (nohup).
bool install();
// From now on a crash signal writes `restore_bytes` to standard output and sets the
// terminal modes of standard input back to `modes` before it is raised again.
void arm_crash_restore(const std::string& restore_bytes, const termios& modes);
// Puts every disposition back as install found it and closes the pipe.
void uninstall();

// Readable when a recorded signal has arrived since the last drain.
int wake_fd();
void drain_wake();
// The first of SIGINT, SIGTERM and SIGHUP received, or 0.
int ending_signal();
// True once after each SIGWINCH.
bool take_resize();

}  // namespace terminal_signals
