// A signal ignored, so that what would raise it fails with an error instead (a write to a
// pipe whose reader has gone with EPIPE, one past the file size limit with EFBIG).
#pragma once

#include <signal.h>

// Ignores `signo`; `previous` gets the action it had, to be put back. A signal handler
// may call it.
void ignore_signal(int signo, struct sigaction& previous);
