// Files on a POSIX file system, relative to one directory (the working directory the
// game was started in, unless a test names another).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

class PosixFiles final : public Files {
  public:
    // How bytes reach an open file, as ::write does; tests put in one that fails the way
    // a full disk or a failing device does.
    using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

    // The directory is opened once, so later changes of the working directory do not
    // move where the games go. Without `write`, ::write.
    explicit PosixFiles(const std::string& directory = ".", WriteCall write = nullptr);
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    // Writes a temporary file next to `name`, flushes it to disk and renames it over
    // `name`; on any failure the temporary file is removed and `name` is left as it was.
    IoResult replace_file(const std::string& name, std::string_view bytes) override;
    // Refuses anything but a regular file (directories, FIFOs and devices without
    // blocking on them) and files longer than max_bytes.
    std::optional<std::string> read_file(const std::string& name, std::size_t max_bytes) override;

  private:
    int dir_fd_;
    WriteCall write_;
    unsigned temp_counter_ = 0;
};
