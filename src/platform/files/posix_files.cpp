#include "platform/files/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/files/fd.h"
#include "platform/files/replace_file.h"

namespace {

// What a load reads first: a saved game whole, and any file's first values.
constexpr std::size_t FIRST_PIECE = 4096;

// A name with a NUL byte would silently name a shorter file.
bool usable_name(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
}

// Reads on until `bytes` holds `size` bytes or the file ends (`ended`).
IoResult read_up_to(int fd, std::string& bytes, std::size_t size, bool& ended) {
    ended = false;
    char buffer[4096];
    while (bytes.size() < size) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return system_failure("read");
        if (n == 0) {
            ended = true;
            return SUCCESS;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return SUCCESS;
}

}  // namespace

PosixFiles::PosixFiles(const std::string& directory, WriteCall write, FsyncCall fsync)
    : dir_fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      write_(write != nullptr ? write : ::write),
      fsync_(fsync != nullptr ? fsync : ::fsync) {
    if (dir_fd_ < 0) dir_fd_ = AT_FDCWD;
}

PosixFiles::~PosixFiles() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
}

IoResult PosixFiles::replace_file(const std::string& name, std::string_view bytes) {
    if (!usable_name(name)) return refusal("unusable name");
    return replace_file_at(dir_fd_, name, bytes, {write_, fsync_});
}

IoResult PosixFiles::read_file(const std::string& name, std::size_t max_bytes,
                               const ReadEnough& enough) {
    if (!usable_name(name)) return refusal("unusable name");
    // Looked at before opening, so no device or FIFO is ever opened; checked again on the
    // open file in case the name changed in between.
    struct stat info {};
    if (::fstatat(dir_fd_, name.c_str(), &info, 0) != 0) return system_failure("stat");
    if (!S_ISREG(info.st_mode)) return refusal("not a regular file");
    const Fd fd(::openat(dir_fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return system_failure("open");
    if (::fstat(fd.get(), &info) != 0) return system_failure("stat");
    if (!S_ISREG(info.st_mode)) return refusal("not a regular file");
    std::string start;
    // Doubling pieces: a saved game takes one read, and `enough` looks at a long file's
    // start a few times only.
    for (std::size_t size = std::min(FIRST_PIECE, max_bytes);;
         size = std::min(2 * size, max_bytes)) {
        bool ended = false;
        if (IoResult read = read_up_to(fd.get(), start, size, ended); !read.ok) return read;
        // At the bound, whether anything follows it.
        if (!ended && start.size() == max_bytes) {
            std::string next;
            if (IoResult read = read_up_to(fd.get(), next, 1, ended); !read.ok) return read;
        }
        if (enough(start, ended) || ended || start.size() == max_bytes) return SUCCESS;
    }
}
