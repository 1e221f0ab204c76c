#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

IoResult failure(const char* what) {
    return {false, std::string(what) + ": " + std::strerror(errno)};
}

// A name with a NUL byte would silently name a shorter file.
bool usable_name(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
}

bool write_all(PosixFiles::WriteCall write, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The directory part of a name, as a path usable with openat: "." when there is none.
std::string directory_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// Makes the rename itself durable; a file system that cannot sync a directory still
// has the file, so a failure here is no failure of the save.
void sync_directory(int dir_fd, const std::string& directory) {
    const int fd = ::openat(dir_fd, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PosixFiles::PosixFiles(const std::string& directory, WriteCall write)
    : dir_fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      write_(write != nullptr ? write : ::write) {
    if (dir_fd_ < 0) dir_fd_ = AT_FDCWD;
}

PosixFiles::~PosixFiles() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
}

IoResult PosixFiles::replace_file(const std::string& name, std::string_view bytes) {
    if (!usable_name(name)) return {false, "unusable name"};
    const std::string directory = directory_of(name);
    // A short temporary name: one built from a long file name could exceed the limit on
    // name length although the file name itself fits.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (directory == "/" ? "" : directory) + "/.brd-" + std::to_string(::getpid()) + "-" +
               std::to_string(temp_counter_++) + ".tmp";
        fd = ::openat(dir_fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failure("create");

    IoResult result{true, {}};
    if (!write_all(write_, fd, bytes))
        result = failure("write");
    else if (::fsync(fd) != 0)
        result = failure("fsync");
    if (::close(fd) != 0 && result.ok) result = failure("close");
    if (result.ok && ::renameat(dir_fd_, temp.c_str(), dir_fd_, name.c_str()) != 0)
        result = failure("rename");
    if (!result.ok) {
        ::unlinkat(dir_fd_, temp.c_str(), 0);
        return result;
    }
    sync_directory(dir_fd_, directory);
    return {true, {}};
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
