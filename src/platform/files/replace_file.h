// Saving over a file the way a careful editor does: to the file a name stands for, with
// only what a plain open for writing allows, never leaving a half-written file in sight.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/signal_safe/write_all.h"

struct WriteCalls {
    WriteCall write;
    int (*fsync)(int fd);
};

// Writes `bytes` to what `name` (relative to the directory `base_fd`) stands for; see
// PosixFiles::replace_file.
IoResult replace_file_at(int base_fd, const std::string& name, std::string_view bytes,
                         const WriteCalls& calls);
