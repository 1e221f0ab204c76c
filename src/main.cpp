/*
 * Answers the command line first; only when that yields no status does it open the terminal, run
 * the game on it and let the terminal turn the run's status into the exit status.
 */
#include <cstdio>

#include "platform/terminal/terminal.h"
#include "real_console.h"
#include "ui/command_line.h"
#include "ui/main_loop.h"

int main(int argc, char** argv) {
    if (const auto status = answer_command_line(argc, argv)) return *status;
    TextScreen screen;
    OpenedTerminal opened = open_terminal(screen);
    if (!opened.terminal) {
        std::fprintf(stderr, "reversi: %s\n", opened.error.c_str());
        return 1;
    }
    RealConsole real(screen, *opened.terminal);
    Game game;
    const int status = run(game, real.console());
    return opened.terminal->finish(status, game.ui.closing_notice_shown);
}
