#include <unistd.h>

#include <cstdio>
#include <optional>

#include "platform/files/posix_files.h"
#include "platform/services/clock.h"
#include "platform/services/printer.h"
#include "platform/services/seeded_random.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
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
    Terminal& terminal = *opened.terminal;
    PosixFiles files;
    // A signal that ends the game also ends a wait for the spooler; the terminal answers
    // Ctrl-L during it and keeps the other keys.
    LpPrinter printer(
        LP_TIMEOUT_MS,
        {terminal_signals::wake_fd(), [] { return terminal_signals::ending_signal() != 0; },
         STDIN_FILENO, [&terminal] { return terminal.take_input_while_busy(); }});
    LocalClock clock;
    SeededRandom random{0};
    ScreenFirst shown_first{terminal, files, printer};
    Console console{screen, terminal, shown_first, shown_first, clock, random};
    Game game;
    const int status = run(game, console);
    // The closing notice stays on the terminal; any other way out leaves it as it was.
    if (game.ui.closing_notice_shown && !terminal.closed())
        terminal.restore_leaving_screen();
    else
        terminal.restore();
    // Ended by a signal or a hang-up: as the signal would have, so that a shell or script
    // that ran the game stops too.
    if (const std::optional<int> signo = terminal.end_signal())
        terminal_signals::end_by_signal(*signo);
    return terminal.end_status().value_or(status);
}
