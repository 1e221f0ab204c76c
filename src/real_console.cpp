#include "real_console.h"

#include <unistd.h>

IoResult ScreenFirst::replace_file(const std::string& name, std::string_view bytes) {
    terminal_.render();
    return files_.replace_file(name, bytes);
}

IoResult ScreenFirst::read_file(const std::string& name, std::size_t max_bytes,
                                const ReadEnough& enough) {
    terminal_.render();
    return files_.read_file(name, max_bytes, enough);
}

IoResult ScreenFirst::print(std::string_view text) {
    terminal_.render();
    return printer_.print(text);
}

// A signal that ends the game also ends a wait for the spooler; the terminal answers
// Ctrl-L during it and keeps the other keys.
RealConsole::RealConsole(TextScreen& screen, Terminal& terminal)
    : printer_(LP_TIMEOUT_MS, {terminal.wake_fd(), &Terminal::ending_requested, STDIN_FILENO,
                               [&terminal] { return terminal.read_input_while_busy(); }}),
      shown_first_(terminal, files_, printer_),
      console_{screen, terminal, shown_first_, shown_first_, clock_, random_} {}
