// An unnamed file that holds bytes for a while (standard error while the game's screen is
// up): nothing of it stays behind on any file system once it is closed.
#pragma once

// A new unnamed file, open for reading and writing and closed on exec: a memory file
// where the system has them, else open_unlinked_file's. -1 with errno on failure.
int open_memory_file(const char* name);
// The POSIX way: a file made in the system's temporary folder and unlinked at once.
int open_unlinked_file();
