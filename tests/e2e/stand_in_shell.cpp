/*
 * Runs the game on a pseudo-terminal under a child process that acts as its shell. In that child
 * run_shell() forks the game, sends its pid back through one pipe and obeys one-byte commands from
 * another. A handover is such a byte, followed by polling until the terminal's foreground group
 * has changed. Closing the command pipe makes the shell wait for the game and pass its status on.
 */
#include "e2e/stand_in_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace e2e {
namespace {

// A field of /proc/<pid>/stat after the command's name: 0 is the state.
std::string stat_field(pid_t pid, int field) {
    const std::string stat = proc_file(pid, "stat");
    // The name may itself hold spaces and brackets, so the last bracket counts: in "42 (a) b) S 7
    // 9" field 0 is S and field 1 is 7.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return {};
    at += 2;
    for (int i = 0; i < field && at != std::string::npos; ++i) at = stat.find(' ', at) + 1;
    return stat.substr(at, stat.find(' ', at) - at);
}

// What the shell is told, one byte each.
constexpr char TAKE_TERMINAL = 'S', GIVE_TERMINAL = 'G', END_SHELL = 'X';

}  // namespace

termios cooked_modes() {
    termios modes{};
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0) {
        const int slave = open(ptsname(fd), O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            tcgetattr(slave, &modes);
            close(slave);
        }
    }
    if (fd >= 0) close(fd);
    return modes;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// pipes_ok_ is declared before pty_, so the pipes exist by the time the shell starts and inherits
// them.
StandInShell::StandInShell(const StandInOptions& options)
    : pipes_ok_(make_pipes()), pty_([this, options] { run_shell(options); }, &COOKED) {
    // With this end closed, the read below sees end of file if the shell dies before sending the
    // pid.
    close(pid_pipe_[1]);
    close(command_pipe_[0]);
    commands_ = command_pipe_[1];
    if (pty_.child() > 0 && read(pid_pipe_[0], &game_, sizeof game_) != sizeof game_) game_ = -1;
    close(pid_pipe_[0]);
}

StandInShell::~StandInShell() {
    if (game_ > 0 && !ended_ && !process_ended(game_)) kill(game_, SIGKILL);
    if (commands_ >= 0) close(commands_);
}

bool StandInShell::make_pipes() {
    return pipe2(pid_pipe_, O_CLOEXEC) == 0 && pipe2(command_pipe_, O_CLOEXEC) == 0;
}

void StandInShell::tell(char command) {
    if (write(commands_, &command, 1) != 1) ADD_FAILURE() << "the shell is gone";
}

testing::AssertionResult StandInShell::hand_terminal(char command, pid_t owner) {
    tell(command);
    return eventually("the terminal with its new owner",
                      [&] { return pty_.foreground() == owner; });
}

testing::AssertionResult StandInShell::take_terminal() {
    return hand_terminal(TAKE_TERMINAL, pty_.child());
}

testing::AssertionResult StandInShell::give_terminal() {
    return hand_terminal(GIVE_TERMINAL, game_);
}

void StandInShell::end_shell() {
    tell(END_SHELL);
}

int StandInShell::status() {
    close(commands_);
    commands_ = -1;
    const int status = shell_status(pty_.wait_status());
    ended_ = status >= 0;
    return status;
}

char StandInShell::state() const {
    return process_state(game_);
}

long StandInShell::cpu_ticks() const {
    // Counted from the state as 0, fields 11 and 12 are the user and system times.
    return std::stol(stat_field(game_, 11)) + std::stol(stat_field(game_, 12));
}

void StandInShell::run_shell(const StandInOptions& options) {
    close(pid_pipe_[0]);
    // If the shell kept this end open, the test's closing its own would never end the command
    // loop.
    close(command_pipe_[1]);
    // As a shell: the terminal changes hands without the shell being stopped for it.
    signal(SIGTTOU, SIG_IGN);
    const pid_t game = fork();
    if (game == 0) {
        setpgid(0, 0);
        // The child is in a background group by now; the ignored SIGTTOU it inherited lets this
        // call through.
        if (!options.in_background) tcsetpgrp(STDIN_FILENO, getpid());
        exec_game(options.hangup_ignored);
    }
    // Set on both sides of the fork, so the group exists before the pid is sent, whichever process
    // runs first.
    setpgid(game, game);
    if (write(pid_pipe_[1], &game, sizeof game) != sizeof game) _exit(126);
    for (char command = 0; read(command_pipe_[0], &command, 1) == 1;) {
        if (command == END_SHELL) _exit(0);
        tcsetpgrp(STDIN_FILENO, command == TAKE_TERMINAL ? getpgrp() : game);
    }
    int status = 0;
    while (waitpid(game, &status, 0) < 0 && errno == EINTR) {
    }
    // A game ended by SIGINT, which is 2, gives 130.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace e2e
