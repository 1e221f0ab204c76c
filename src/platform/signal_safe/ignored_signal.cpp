/*
 * One sigaction call both installs SIG_IGN and fetches the earlier action.
 */
#include "platform/signal_safe/ignored_signal.h"

void ignore_signal(int signo, struct sigaction& previous) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signo, &ignore, &previous);
}
