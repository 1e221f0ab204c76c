/*
 * Types command lines at a bash in a tmux pane and reads back what the pane shows. The constructor
 * starts the shell first and then fills the session's directory, where bin() and typescript() lie.
 * A test waits for the prompt before run(), since readiness is judged only from the pane's lowest
 * line with text.
 */
#include "e2e/shell_pane.h"

#include <cstdio>
#include <fstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The test's bin first on PATH, no user's start-up files, a plain prompt, and no history
// saved (it would go into the user's own).
const std::string SHELL =
    "exec env PS1='$ ' PATH=\"$PWD/bin:$PATH\" HISTFILE= bash --norc --noprofile -i";

}  // namespace

ShellPane::ShellPane(const TmuxOptions& options) : tmux_(SHELL, options) {
    fs::create_directories(bin());
    // A relative link target would be looked up from bin(), so the path is made absolute first.
    fs::create_symlink(fs::canonical(REVERSI_BINARY), bin() / "reversi");
    session_tmux("pipe-pane -o -t e2e " + shell_quote("cat >>" + typescript().string()));
}

fs::path ShellPane::bin() const {
    return fs::path(tmux_.directory()) / "bin";
}

fs::path ShellPane::typescript() const {
    return fs::path(tmux_.directory()) / "typescript";
}

void ShellPane::write_program(const std::string& name, std::string_view text) const {
    // The temporary stream closes at the semicolon, so the text is written out before the mode
    // becomes 0755.
    std::ofstream(bin() / name) << text;
    fs::permissions(bin() / name,
                    fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
}

void ShellPane::write_launchers() const {
    write_program("play", "#!/bin/sh\nreversi\necho played\n");
    std::ofstream(bin() / "Makefile") << "play:\n\treversi\n";
}

testing::AssertionResult ShellPane::wait_for_prompt(std::string_view what) {
    return tmux_.wait_for(what, [](const PaneText& p) { return last_line(p) == "$"; });
}

void ShellPane::run(std::string_view line) {
    tmux_.send_text(line);
    tmux_.send_keys({"Enter"});
}

std::string ShellPane::session_tmux(const std::string& args) {
    // Only the socket is quoted here: args reaches sh as written, so callers quote their own
    // paths, as the constructor does.
    const std::string command = "tmux -S " + shell_quote(tmux_.socket()) + " " + args + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool given_back(TmuxSession& tmux) {
    return tmux.query("#{alternate_on}") == "0" && tmux.query("#{cursor_flag}") == "1" &&
           tmux.query("#{keypad_flag}") == "0";
}

std::string ShellPane::last_line(const PaneText& p) {
    // Rows count from 1, and a blank pane gives an empty string, which is no prompt.
    for (int r = p.rows(); r >= 1; --r)
        if (!p.row(r).empty()) return p.row(r);
    return {};
}

}  // namespace e2e
