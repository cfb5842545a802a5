// Showing descriptors to people and scripts: "permix --show", "permix
// --effective" and the entries a dry run would add and remove.
#pragma once

#include "permix/accounts.h"
#include "permix/json.h"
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

// One entry for scripts:
//   {"type": "allow" | "deny" | "allow-object" | "deny-object", "account": NAME or
//    null, "sid": "S-1-...", "rights": LETTERS, "mask": "0x001f01ff",
//    "flags": [FLAG...], "inherited": BOOL}
// LETTERS are the tool's mask letters the mask holds whole ("RX", "N" for the deny
// marker, "" for none); FLAG the names of the entry's flag bits as the format
// documents them ("OBJECT_INHERIT_ACE", "INHERITED_ACE" ...). An entry of another
// kind has "type": "other", "aceType": its number, and null account, sid and mask.
void WriteEntryJson(CJsonWriter& json, const CAce& ace, const CAccountDirectory& accounts);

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

// The same for every path as one JSON array, an element per path:
//   {"path", "owner": {"account", "sid"}, "group": {...}, "control": [FLAG...],
//    "entries": [ENTRY...]}
// FLAG the names of the control bits ("SE_DACL_PRESENT", "SE_DACL_PROTECTED" ...);
// ENTRY as WriteEntryJson writes it; "entries" is null without a DACL, and owner or
// group null when the descriptor has none. A path that cannot be shown gives
// {"path", "error": {"label", "code", "message"}}; symbolic links are skipped.
void ShowObjectsJson(const std::vector<std::string>& paths, CRun& run, std::FILE* out);

// "permix --effective": what the account may do on each object (effective.h).
// The account is looked up first, in the user mapping of each path's volume, and
// when it is unknown on any of them nothing is read: the answer is false, after
// "Unknown account: <name> (rc=<code>)\n<message>\n". Per path, as text:
//   # file: data/report.txt
//   # account: host\daemon (S-1-5-21-...-1001)
//   allowed:    RWX  0x001201bf
//   denied:     W    0x00120116
//   effective:  RX   0x001200a9
//   R, X allowed by entry 2 (allow Everyone RX 0x001200a9)
//   W denied by entry 1 (deny host\daemon W 0x40000000)
//   D, P, O allowed by no entry
//   (blank line)
// Entries are counted from 1 in the order of the list. As JSON, per path:
//   {"path", "account": NAME or null, "sid", "allowed": "0x...", "denied": "0x...",
//    "effective": "0x...", "rights": LETTERS, "because": [{"result": "allowed" |
//    "denied" | "not allowed" | "no effect" | "no DACL", "rights": LETTERS,
//    "entries": [ENTRY with its "position"...], "owner": BOOL, "text": the line}]}
// alone for one path, in an array for several. Failures are reported as --show
// reports them; symbolic links are skipped (null as the one object).
bool ShowEffective(const std::string& account, const std::vector<std::string>& paths, bool json, CRun& run,
    std::FILE* out);

} // namespace permix
