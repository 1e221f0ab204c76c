// The record of what an ending signal takes away: what the game has started outside
// itself for a moment (the spooler's process group, a named temporary file), so that a
// signal ending the game at once can take it away first, as the game would have.
// Everything here is async-signal-safe.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace ending_cleanup {

// Every signal that can be held but the synchronous faults, held from here to the end of
// the scope: what is started and its record come into being together, so no ending
// signal finds the one without the other.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// The spooler's process group, to be killed whole; forgotten before it is reaped, while
// its number cannot name another group.
void watch_group(pid_t group);
void forget_group();
// A temporary file named `name` (at most 63 bytes) in the directory open on `dir_fd`, to
// be removed; forgotten once it is renamed or removed. The directory stays open meanwhile.
void watch_temporary(int dir_fd, const char* name);
void forget_temporary();

// From a signal handler, before the game ends: kills the group and removes the file.
void clean_up();

}  // namespace ending_cleanup
