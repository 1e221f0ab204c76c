// Every entry under a directory as anyone can see it (type, mode, owner, content), to
// compare what a file operation left with what was there before.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

struct Ids {
    uid_t uid;
    gid_t gid;
    bool operator==(const Ids&) const = default;
};
inline constexpr Ids ROOT{0, 0};
inline constexpr Ids NOBODY{65534, 65534};

// The effective user and group of this process.
Ids current_ids();

// One entry; `content` is a file's bytes or a link's target.
struct Entry {
    char type = '?';  // f, d, l (link), p (FIFO), c (character device), s (socket)
    mode_t mode = 0;
    Ids owner{};
    std::string content;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Entry& e);

// By path relative to the root, "." for the root itself; links are not followed.
using Tree = std::map<std::string, Entry>;
Tree tree(const std::filesystem::path& root);
// Every difference between two trees, one line each; empty when they are the same.
std::string differences(const Tree& want, const Tree& got);
