#include "platform/files/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/replace_file.h"

namespace {

// A name with a NUL byte would silently name a shorter file.
bool usable_name(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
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
    if (!usable_name(name)) return {false, "unusable name"};
    return replace_file_at(dir_fd_, name, bytes, {write_, fsync_});
}

std::optional<std::string> PosixFiles::read_file(const std::string& name, std::size_t max_bytes) {
    if (!usable_name(name)) return std::nullopt;
    // Looked at before opening, so no device or FIFO is ever opened; checked again on the
    // open file in case the name changed in between.
    struct stat info {};
    if (::fstatat(dir_fd_, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::openat(dir_fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> content;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) <= max_bytes) {
        std::string bytes;
        char buffer[4096];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            // The file may have grown since fstat.
            if (bytes.size() > max_bytes) {
                ok = false;
                break;
            }
        }
        if (ok) content = std::move(bytes);
    }
    ::close(fd);
    return content;
}
