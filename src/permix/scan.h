// Walking the pattern's folder, and its subfolders with -s.
#pragma once

#include "permix/accounts.h"
#include "permix/param.h"
#include "permix/run.h"

#include <cstdio>
#include <string>
#include <vector>

namespace permix {

// Processes every entry matching pattern, then (with m_bSubdirs) the same file
// part in every subfolder, depth first. Symbolic links are skipped without a word:
// never edited, never followed, never entered. Stops a level, printing its error,
// when the account cannot be looked up ("scandir/UserExist", the run counts as not
// started) or nothing matches ("scandir/FindAll"); in the latter case its
// subfolders are not visited either. A folder that cannot be listed for another
// reason than having no match counts as an object that failed. Stops altogether
// once the run is stopped.
void scandir(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern,
    CRun& run, std::FILE* out);

// Appends the names of the subfolders of the pattern's folder, "." and ".."
// excepted. Prints "findalldir/FindAll" when the folder cannot be listed; false
// then.
bool findalldir(const std::string& pattern, std::vector<std::string>& names, std::FILE* out);

} // namespace permix
