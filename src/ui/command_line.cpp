#include "ui/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char HELP_TEXT[] =
    "Usage: reversi [--help | --version]\n"
    "Play the disc-turning board game against the computer in this text terminal.\n"
    "With no argument the game starts; it takes no other options.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Keys, commands, saved files and exit status: man 6 reversi\n"
    "(in the source tree, before installing: man -l doc/reversi.6)\n";

constexpr int BAD_USAGE_STATUS = 2;

// Control characters would break the one line of the message, so they show as '?'.
std::string printable(std::string_view arg) {
    std::string shown(arg);
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    return shown;
}

CommandLineReply unknown(std::string_view arg) {
    return {BAD_USAGE_STATUS, "",
            "reversi: unknown argument '" + printable(arg) + "' (see 'reversi --help')\n"};
}

}  // namespace

CommandLineReply command_line_reply(std::span<const std::string_view> args) {
    // "--" ends the options by convention; the game takes no operands after it either.
    const bool options_ended = !args.empty() && args.front() == "--";
    if (options_ended) args = args.subspan(1);
    if (args.empty()) return {};
    if (options_ended) return unknown(args.front());
    if (args.front() == "--help") return {0, HELP_TEXT, ""};
    if (args.front() == "--version") return {0, std::string(PROGRAM_VERSION_TEXT) + "\n", ""};
    return unknown(args.front());
}

std::optional<int> answer_command_line(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLineReply reply = command_line_reply(args);
    if (!reply.status) return std::nullopt;
    std::fputs(reply.err.c_str(), stderr);
    // A help or version text that cannot be written is a failure, as with any other tool.
    if (std::fputs(reply.out.c_str(), stdout) == EOF || std::fflush(stdout) == EOF) {
        std::fprintf(stderr, "reversi: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return reply.status;
}
