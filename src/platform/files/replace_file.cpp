#include "platform/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/failure.h"
#include "platform/files/fd.h"
#include "platform/files/new_file.h"
#include "platform/signal_safe/ending_cleanup.h"
#include "platform/signal_safe/write_all.h"

#if defined(__linux__) && __has_include(<sys/xattr.h>) && !defined(REVERSI_POSIX_ONLY)
#include <sys/xattr.h>
#define REVERSI_HAVE_XATTR 1
#endif

namespace {

// As many symbolic links in a row as the kernel follows.
constexpr int MAX_LINKS = 40;
// An old file up to this size is kept in memory while it is written in place, so that a
// failed write can put it back.
constexpr off_t RESTORE_LIMIT = 1 << 20;
// A directory on the way to the file is only looked up in, for which a descriptor that
// reads nothing is enough where the system has one; else it must be readable.
#if defined(O_PATH) && !defined(REVERSI_POSIX_ONLY)
constexpr int LOOKUP_ONLY = O_PATH;
#elif defined(O_SEARCH) && !defined(REVERSI_POSIX_ONLY)
constexpr int LOOKUP_ONLY = O_SEARCH;
#else
constexpr int LOOKUP_ONLY = O_RDONLY;
#endif

// The directory part of a path with its slash ("" when there is none), and the rest.
std::string directory_prefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string leaf_of(const std::string& path) {
    return path.substr(directory_prefix(path).size());
}

// What a name stands for once its symbolic links are followed: `leaf` in the directory
// `dir` names the file itself (never a link), `info` is its status or nothing when no
// such file exists yet.
struct Target {
    Fd owned_dir;  // the directory, when it is not the caller's base
    int dir = -1;
    std::string leaf;
    std::optional<struct stat> info;
};

std::optional<std::string> read_link(int dir_fd, const std::string& leaf, off_t size_hint) {
    std::string target(static_cast<std::size_t>(size_hint > 0 ? size_hint : 64) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(dir_fd, leaf.c_str(), target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Follows symbolic links one by one, as open does, so that the name that is finally
// written or created is known. Each link is read relative to the directory that holds
// it, held open, so a chain's texts never pile up into one path too long to look up.
// The kernel's own lookup of `name` must agree, which keeps its rules on following
// links (in sticky directories) and catches a change meanwhile.
std::optional<Target> resolve(int base_fd, const std::string& name, IoResult& error) {
    Target t;
    t.dir = base_fd;
    std::string path = name;
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        if (const std::string prefix = directory_prefix(path); !prefix.empty()) {
            const int dir = ::openat(t.dir, prefix.c_str(), LOOKUP_ONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) break;
            t.owned_dir.reset(dir);
            t.dir = dir;
        }
        t.leaf = leaf_of(path);
        // A name ending in a slash: the caller refuses it.
        if (t.leaf.empty()) return t;
        struct stat info {};
        if (::fstatat(t.dir, t.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) break;
            struct stat followed {};
            if (::fstatat(base_fd, name.c_str(), &followed, 0) == 0) errno = EAGAIN;
            if (errno != ENOENT) break;
            return t;
        }
        if (!S_ISLNK(info.st_mode)) {
            struct stat followed {};
            if (::fstatat(base_fd, name.c_str(), &followed, 0) != 0) break;
            if (followed.st_dev != info.st_dev || followed.st_ino != info.st_ino) {
                errno = EAGAIN;
                break;
            }
            t.info = info;
            return t;
        }
        const std::optional<std::string> link = read_link(t.dir, t.leaf, info.st_size);
        if (!link || link->empty()) break;
        path = *link;
        errno = ELOOP;
    }
    error = system_failure("resolve");
    return std::nullopt;
}

// Makes the new name durable; a file system that cannot sync a directory still has the
// file, so a failure here is no failure of the save.
void sync_directory(const WriteCalls& calls, int dir_fd) {
    calls.fsync(dir_fd);
}

enum class Way { atomic, in_place };

// How a replacement by a new file went. Where it would show, or is not allowed here,
// `in_place_instead` says so and the caller writes the old file in place; that happens
// only when there is an old file.
struct Replacement {
    IoResult result;
    bool in_place_instead = false;
};

bool denied(const IoResult& result) {
    return result.system_error == EACCES || result.system_error == EPERM;
}

// Writes a new file and renames it over the target (or links it as the target when there
// is none).
Replacement replace_atomically(const Target& t, std::string_view bytes, const WriteCalls& calls) {
    Fd dir(::openat(t.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return {system_failure("open directory")};
    NewFile file;
    if (IoResult created = open_new_file(dir.get(), t.info ? 0600 : 0666, file); !created.ok)
        return {created, t.info && denied(created)};
    if (t.info) {
        // A file we cannot give the old owner, group and mode would show the change.
        const struct stat& old = *t.info;
        struct stat now {};
        const bool owned = ::fstat(file.fd.get(), &now) == 0 &&
                           ((now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
                            ::fchown(file.fd.get(), old.st_uid, old.st_gid) == 0) &&
                           ::fchmod(file.fd.get(), old.st_mode & 07777) == 0;
        if (!owned) {
            const IoResult failed = system_failure("keep the owner and mode");
            remove_temporary(file, dir.get());
            return {failed, true};
        }
    }
    IoResult result = SUCCESS;
    if (!write_all(file.fd.get(), bytes, calls.write))
        result = system_failure("write");
    else if (calls.fsync(file.fd.get()) != 0)
        result = system_failure("fsync");
    if (!result.ok) {
        remove_temporary(file, dir.get());
        return {result};
    }
    // A sticky directory lets only the owner replace a name.
    if (IoResult placed = put_in_place(file, dir.get(), t.leaf, t.info.has_value()); !placed.ok)
        return {placed, t.info && denied(placed)};
    sync_directory(calls, dir.get());
    return {result};
}

// Whatever of the old file can be read back, to restore it after a failed write.
std::optional<std::string> old_content(int fd, const struct stat& info) {
    if (info.st_size > RESTORE_LIMIT) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Puts the old bytes back with the plain system calls, since the save's own write has
// just failed on them; the blocks they need were theirs a moment ago.
void write_back(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) ::fsync(fd);
}

// Writes the new bytes over the old and cuts the file to their length, or puts the old
// bytes back when that fails. Every signal waits meanwhile, so none that ends the game
// can leave a file of old and new bytes mixed.
IoResult overwrite(int fd, std::string_view bytes, const std::optional<std::string>& old,
                   const WriteCalls& calls) {
    const ending_cleanup::SignalsHeld held;
    IoResult result = SUCCESS;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        result = system_failure("seek");
    else if (!write_all(fd, bytes, calls.write))
        result = system_failure("write");
    else if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        result = system_failure("truncate");
    if (!result.ok && old) write_back(fd, *old);
    return result;
}

// Writes over the old file, cuts it to the new length and flushes it: its inode, links,
// mode and owner stay as they are. The room is reserved first, so a full disk refuses
// the save before anything is changed, where the system can reserve without changing the
// length (POSIX's posix_fallocate lengthens the file); else a failed write is undone from
// the old bytes.
IoResult write_in_place(int fd, const struct stat& info, std::string_view bytes,
                        const WriteCalls& calls) {
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(REVERSI_POSIX_ONLY)
    const off_t size = static_cast<off_t>(bytes.size());
    if (info.st_size < size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP)
        return system_failure("reserve");
#endif
    const std::optional<std::string> old = old_content(fd, info);
    if (IoResult written = overwrite(fd, bytes, old, calls); !written.ok) return written;
    if (calls.fsync(fd) == 0) return SUCCESS;
    IoResult result = system_failure("fsync");
    if (old) {
        const ending_cleanup::SignalsHeld held;
        write_back(fd, *old);
    }
    return result;
}

// Opens the existing target for writing, which is the check that the user may write it.
// Only a regular file comes here, and O_NONBLOCK guards against one that became a FIFO.
IoResult open_existing(const Target& t, Fd& fd) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Read access too where it is allowed, to restore the file after a failed write.
    fd.reset(::openat(t.dir, t.leaf.c_str(), O_RDWR | flags));
    if (fd.get() < 0 && errno == EACCES)
        fd.reset(::openat(t.dir, t.leaf.c_str(), O_WRONLY | flags));
    if (fd.get() < 0) return system_failure("open");
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0) return system_failure("stat");
    if (!S_ISREG(now.st_mode) || now.st_dev != t.info->st_dev || now.st_ino != t.info->st_ino)
        return refusal("the file changed while saving");
    // The super-user passes every permission check; a file without any write permission
    // is its owner's word that it must not change, and the game has no way to override.
    if ((now.st_mode & 0222) == 0) return refusal("write-protected");
    return SUCCESS;
}

// An existing file can be replaced unseen only when no other name shares its inode and
// it carries nothing a new file would lack (an access list, a security label, which are
// extended attributes where the system shows them).
Way way_for(int fd, const struct stat& info) {
    if (info.st_nlink != 1) return Way::in_place;
#ifdef REVERSI_HAVE_XATTR
    const ssize_t attributes = ::flistxattr(fd, nullptr, 0);
    if (attributes > 0) return Way::in_place;
#else
    (void)fd;
#endif
    return Way::atomic;
}

}  // namespace

IoResult replace_file_at(int base_fd, const std::string& name, std::string_view bytes,
                         const WriteCalls& calls) {
    IoResult error;
    const std::optional<Target> t = resolve(base_fd, name, error);
    if (!t) return error;
    if (t->leaf.empty()) return refusal("not a file name");
    if (!t->info) return replace_atomically(*t, bytes, calls).result;
    if (!S_ISREG(t->info->st_mode)) return refusal("not a regular file");
    Fd fd;
    if (IoResult opened = open_existing(*t, fd); !opened.ok) return opened;
    if (way_for(fd.get(), *t->info) == Way::atomic) {
        if (Replacement replaced = replace_atomically(*t, bytes, calls); !replaced.in_place_instead)
            return replaced.result;
    }
    return write_in_place(fd.get(), *t->info, bytes, calls);
}
