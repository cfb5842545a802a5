// Showing descriptors to people: "permix --show" and the entries a dry run would
// add and remove.
#pragma once

#include "permix/accounts.h"
#include "permix/run.h"
#include "permix/securitydescriptor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace permix {

// "BUILTIN\Administrators", "Everyone", "host\daemon" for a mapped user; the SID
// text when the account is not known.
std::string AccountText(const CAccountDirectory& accounts, const CSid& sid);

// One entry: kind, account, rights in icacls' notation, mask, inheritance flags,
// e.g. "deny   host\daemon  N  0xffffffff  (OI)(IO)". The widths pad the account
// and the rights into columns.
std::string EntryText(const CAce& ace, const CAccountDirectory& accounts, std::size_t nameWidth = 0,
    std::size_t rightsWidth = 0);

// Prints the object's owner, group and access list, getfacl style:
//   # file: data/report.txt
//   # owner: BUILTIN\Administrators
//   # group: S-1-5-21-1-2-3-513
//   # flags: protected, auto-inherited
//   allow  NT AUTHORITY\SYSTEM  F  0x001f01ff  (I)
//   (blank line)
// Symbolic links are skipped without a word. An object that cannot be read prints
// its error after the "# file:" line and marks the run; one that is not on an NTFS
// volume prints "Disk not NTFS format\r\n" there and marks it as not started.
void ShowObject(const std::string& path, CRun& run, std::FILE* out);

} // namespace permix
