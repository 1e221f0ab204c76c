// Write and flush calls that fail as a full disk or a failing device does, for injecting
// into PosixFiles: at once, after part of the bytes, by writing nothing, or at the flush.
#pragma once

#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

inline ssize_t no_space(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// Part of the new game lands over the old bytes before the disk is full.
inline ssize_t no_space_after_some(int fd, const void* data, std::size_t size) {
    if (::lseek(fd, 0, SEEK_CUR) == 0) return ::write(fd, data, size < 64 ? size : 64);
    errno = ENOSPC;
    return -1;
}
inline ssize_t writes_nothing(int, const void*, std::size_t) {
    return 0;
}
// The bytes may never reach the disk.
inline int flush_fails(int) {
    errno = EIO;
    return -1;
}
