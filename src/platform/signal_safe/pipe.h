// A pipe whose two ends are closed on exec, so that no program the game starts inherits
// either of them.
#pragma once

// `fds` gets the read end, then the write end; `nonblocking` makes both so. False with
// errno on failure. pipe2 where the system has it, else open_pipe_posix.
bool open_pipe(int fds[2], bool nonblocking = false);
// The POSIX way: pipe, then fcntl on each end. The game runs in one thread, so no program
// can be started between the two.
bool open_pipe_posix(int fds[2], bool nonblocking);
// Reads what the non-blocking pipe `fd` holds until it is empty, so that any number of
// wake-ups written to it count as one. A signal handler may call it.
void drain_pipe(int fd);
// Writes one byte to the non-blocking pipe `fd` to wake whoever waits on its read end;
// nothing when `fd` is -1. A full pipe holds a wake-up already, so nothing is lost when the
// write fails. A signal handler may call it.
void write_wake_up(int fd);
