// Checks run as an unprivileged user when the suite runs as root, so that permissions
// stop them as they stop a player: the super-user passes by a directory's modes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

inline constexpr uid_t NOBODY_UID = 65534;
inline constexpr gid_t NOGROUP_GID = 65534;

// The first directory on the way to `path` that users other than its owner may not pass
// through, if any.
std::optional<std::filesystem::path> closed_to_others(const std::filesystem::path& path);

// Runs `checks` in a child process that has become the user nobody (group nogroup, no
// other groups); the child's failures fail the caller, their messages printed as usual.
testing::AssertionResult as_nobody(const std::function<void()>& checks);
