// Whether the system is short of what the terminal library needs.
#pragma once

// The lack of descriptors or memory behind a failure of the terminal library, which reports
// only that it found no terminal type (and leaves errno at its last path tried); 0 when
// the system has room and the failure is the type's own. A descriptor is tried for the
// one, errno after the failure tells the other.
int system_shortage(int error_after);
