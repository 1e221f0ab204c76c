// A file written before it takes its name, so that a half-written game never shows:
// unnamed while it is written where the file system allows, then linked or renamed
// into place.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/console.h"
#include "platform/files/fd.h"

// The new content before it takes the target's place: an unnamed file where the file
// system has them, so that nothing of it outlives a crash; else a named temporary file.
struct NewFile {
    Fd fd;
    std::string temp_name;  // empty while unnamed
};

// Opens the new file in `dir_fd`; `mode` is reduced by the umask as a plain create is.
// An unnamed file is named later through /proc, so without it a named one is used.
IoResult open_new_file(int dir_fd, mode_t mode, NewFile& file);
// Puts the new file in the place of `leaf`: linked straight to a name that is new,
// renamed over one that exists. Nothing but the target remains, whatever happens.
IoResult put_in_place(NewFile& file, int dir_fd, const std::string& leaf, bool replace);
// Takes away the name of a new file that will not be used.
void remove_temporary(const NewFile& file, int dir_fd);
