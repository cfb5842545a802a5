// The program as a whole: the long options, the start-up checks, then the scan,
// the display or the restore.
#pragma once

#include <atomic>
#include <cstdio>

namespace permix {

// Runs the tool on argv and answers its exit status (run.h): 0 every matched
// object handled (also when nothing matched), 1 after the usage text or for an
// unknown account with --effective, 2 when the run could not start (privilege,
// not NTFS, unknown account, no backup file), 3 when an object could not be read
// or written. "--help" and "--version" answer 0. Once interrupt is raised the run
// stops between two objects, reports so and finishes its backup.
int RunPermix(int argc, const char* const* argv, std::FILE* out, const std::atomic<bool>* interrupt = nullptr);

} // namespace permix
