// Undoing a run: "permix --restore FILE".
#pragma once

#include "permix/run.h"

#include <cstdio>
#include <string>

namespace permix {

// Puts every descriptor recorded in the backup file back, byte for byte, in the
// order of the file (a path recorded twice keeps its first record). Each object
// must still exist, be no symbolic link and be on an NTFS volume; its current
// descriptor goes to the run's backup before it is written, so a restore can be
// undone in turn. Prints each object as a run does ("<path>\r\n", "[DIR]
// <path>\r\n"); one whose descriptor is already the recorded one is printed but
// neither recorded nor written. A dry run prints below each object its descriptor
// now ("  - ") and the one it would get ("  + "), in SDDL, and writes nothing.
//
// A backup file that cannot be read, or holds a line that is no record, stops
// before anything changes ("Restore(<file>) ..." error, the run not started).
void RestoreBackup(const std::string& file, CRun& run, std::FILE* out);

} // namespace permix
