// What an account may do on one object: the access list evaluated as Windows'
// access check does, entry by entry in the list's order. Pure functions over a
// descriptor; reading objects and printing the answer live in show.h.
//
// The check: entries inherited only by children (INHERIT_ONLY_ACE) and entries of
// other accounts are passed over; each remaining entry decides the rights that no
// earlier entry decided, an allow entry granting them and a deny entry refusing
// them. So a deny entry wins only where it comes before the allow entry, which a
// non-canonical list may not have. Generic rights in an entry count as the file
// rights they stand for. Without a DACL everyone may do everything. The owner of
// the object may always read and change the list (READ_CONTROL, WRITE_DAC) unless
// the list has an entry for OWNER RIGHTS, which then applies to the owner instead.
#pragma once

#include "permix/accounts.h"
#include "permix/securitydescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace permix {

// The generic bits of mask replaced by the file rights they stand for; only the
// rights that a file or folder has are kept (FILE_ALL_ACCESS).
std::uint32_t MapGenericMask(std::uint32_t mask);

// The tool's letters for a mask: "N" for the deny marker (every bit), otherwise
// each of R W X D P O A whose rights the mask holds whole (generic bits counting as
// the file rights they stand for), in that order; "" when it holds none whole.
// Full access gives "RWXDPOA".
std::string MaskLetters(std::uint32_t mask);

// The SIDs an account acts with: its own, Everyone, Authenticated Users and the
// mapped groups of a mapped local user. Everyone is only itself, and ANONYMOUS
// LOGON only itself.
std::vector<CSid> AccountSids(const CAccountDirectory& accounts, const CSid& account);

// Why a right is or is not granted.
struct CAccessReason {
    enum class Kind {
        Allowed, // granted by the entries (and the owner, when owner is set)
        Denied, // refused by the entries
        NotAllowed, // no entry grants it, none refuses it
        NoEffect, // an entry that applies but decides nothing: its rights were decided before
        NoDacl, // the object has no DACL
    };
    Kind kind = Kind::NotAllowed;
    std::string rights; // the tool's letters of the rights concerned
    std::vector<std::size_t> entries; // positions in the DACL, from 0
    bool owner = false; // the owner's implicit rights contributed
};

struct CEffectiveAccess {
    std::uint32_t allowed = 0; // all rights of the allow entries that apply
    std::uint32_t denied = 0; // all rights of the deny entries that apply
    std::uint32_t effective = 0; // what the check grants
    // One reason for each group of the rights R W X D P O that share the same
    // reason, in that order of rights; then one for each entry of no effect.
    std::vector<CAccessReason> because;
};

// sids: the account's SIDs (AccountSids).
CEffectiveAccess EvaluateAccess(const CSecurityDescriptor& descriptor, const std::vector<CSid>& sids);

} // namespace permix
