// The program as a whole: start-up checks, then the scan.
#pragma once

#include <cstdio>

namespace permix {

// Runs the tool on argv and answers its exit code: 1 after the usage text, 0 in
// every other case. "--help" prints the usage and answers 0.
int RunPermix(int argc, const char* const* argv, std::FILE* out);

} // namespace permix
