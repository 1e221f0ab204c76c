// Files on a POSIX file system, relative to one directory (the working directory the
// game was started in, unless a test names another).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/signal_safe/write_all.h"

class PosixFiles final : public Files {
  public:
    // How bytes reach an open file and are flushed to disk, as ::write and ::fsync do;
    // tests put in ones that fail the way a full disk or a failing device does.
    using WriteCall = ::WriteCall;
    using FsyncCall = int (*)(int fd);

    // The directory is opened once, so later changes of the working directory do not
    // move where the games go. Without `write` or `fsync`, the system's own.
    explicit PosixFiles(const std::string& directory = ".", WriteCall write = nullptr,
                        FsyncCall fsync = nullptr);
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    // Writes `bytes` to the file `name` stands for, as a plain open for writing would,
    // following symbolic links. Refuses what is not a regular file, and a file the user
    // may not write or that has no write permission at all (even for the super-user),
    // without touching it. An existing file keeps its mode, owner and other links.
    // Where the new file can stand in for the old one unseen, it is written unnamed,
    // flushed and renamed over the old; elsewhere the old file is written in place and
    // flushed. On failure the earlier file is left as it was, and nothing else remains.
    IoResult replace_file(const std::string& name, std::string_view bytes) override;
    // Refuses anything but a regular file (directories, FIFOs and devices without
    // blocking on them). A file of any length is read only as far as `enough` needs.
    IoResult read_file(const std::string& name, std::size_t max_bytes,
                       const ReadEnough& enough) override;

  private:
    int dir_fd_;
    WriteCall write_;
    FsyncCall fsync_;
};
