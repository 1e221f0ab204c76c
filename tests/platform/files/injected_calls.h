// Errors injected into the system calls a save makes, for those a real file system gives
// rarely or not at all here. The test binary's own openat, renameat and linkat stand in
// for the C library's (the program's libraries, linked into it, call them); each passes
// the call on to the kernel unless a test has set an error for it.
#pragma once

#include <string>
#include <vector>

namespace injected {

// errno for an open of an unnamed file (O_TMPFILE); 0 lets it through.
extern int unnamed_open_error;
// errno for every rename, and for every link that gives a file its name; 0 lets it through.
extern int rename_error;
extern int link_error;
// Called after each rename that went through, in whichever process made it; nothing
// when null. Only what is safe after a fork.
extern void (*after_rename)();
// The names opened with O_CREAT | O_EXCL (named temporaries), in order.
extern std::vector<std::string> exclusive_creates;

// Lets every call through again and forgets what was seen.
void reset();

}  // namespace injected
