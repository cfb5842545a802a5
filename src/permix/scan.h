// Walking the pattern's folder, and its subfolders with -s.
#pragma once

#include "permix/accounts.h"
#include "permix/filefind.h"
#include "permix/output.h"
#include "permix/param.h"
#include "permix/run.h"

#include <string>
#include <vector>

namespace permix {

// Processes every entry matching pattern, then (with m_bSubdirs) the same file
// part in every subfolder, depth first. Symbolic links are skipped without a word:
// never edited, never followed, never entered. The walk stays on the volume the
// pattern's folder is on: an object or subfolder where another volume is mounted
// is passed over, and so is a folder (or a file of several names) that the walk
// has been to already; each is reported once. Stops a level, reporting its error,
// when the account cannot be looked up ("scandir/UserExist", the run counts as not
// started) or nothing matches ("scandir/FindAll"); in the latter case its
// subfolders are not visited either. A folder that cannot be listed for another
// reason than having no match counts as an object that failed. Stops altogether,
// between two objects, once the run is stopping.
void scandir(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern,
    CRun& run, COutput& out);

// Appends the subfolders of the pattern's folder, "." and ".." excepted. Reports
// "findalldir/FindAll" when the folder cannot be listed; false then.
bool findalldir(const std::string& pattern, std::vector<FindData>& folders, COutput& out);

} // namespace permix
