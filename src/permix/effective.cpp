/*
 * Computes what a set of SIDs may do on one object by replaying a descriptor's DACL in list order.
 * MapGenericMask and MaskLetters turn masks into file rights and the tool's letters, and
 * AccountSids builds the SID set. EvaluateAccess walks the entries and records which rights each
 * one decided first. It then groups the letters R W X D P O that share the same reason, and lists
 * every applying entry that decided nothing.
 */
#include "permix/effective.h"

#include "permix/ntfslayout.h"
#include "permix/param.h"

#include <algorithm>

namespace permix {
namespace {

using namespace layout;

// Pairs a letter with the whole set of mapped rights it needs; the order of kLetters fixes the
// order of letters in every output string.
struct Letter {
    char letter;
    std::uint32_t rights;
};

// The tool's letters and the file rights each one stands for once generic bits are
// mapped. A stands for all of them, so it is not a right of its own in a reason.
constexpr Letter kLetters[] = {
    {'R', FILE_GENERIC_READ},
    {'W', FILE_GENERIC_WRITE},
    {'X', FILE_GENERIC_EXECUTE},
    {'D', DELETE},
    {'P', WRITE_DAC},
    {'O', WRITE_OWNER},
    {'A', FILE_ALL_ACCESS},
};
// The reason loop stops before A, the last letter of kLetters.
constexpr std::size_t kReasonLetters = 6;

constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kAnonymous = "S-1-5-7";
constexpr const char* kAuthenticatedUsers = "S-1-5-11";
constexpr const char* kOwnerRights = "S-1-3-4";

constexpr std::uint32_t kOwnerImplicit = READ_CONTROL | WRITE_DAC;

CSid Known(const char* text)
{
    // Dereferences unchecked, so the text must be valid SID text, as the constants above are.
    return *CSid::FromText(text);
}

bool Contains(const std::vector<CSid>& sids, const CSid& sid)
{
    return std::find(sids.begin(), sids.end(), sid) != sids.end();
}

// An object entry that names an object type applies to a property of a directory
// object, never to a file as a whole.
bool NamesObjectType(const CAce& ace)
{
    return ace.IsObject() && !ace.objectData.empty() && (ace.objectData[0] & ACE_OBJECT_TYPE_PRESENT);
}

bool AppliesToObject(const CAce& ace)
{
    return ace.IsAccessKind() && !(ace.flags & INHERIT_ONLY_ACE) && !NamesObjectType(ace);
}

} // namespace

std::uint32_t MapGenericMask(std::uint32_t mask)
{
    // Bits outside FILE_ALL_ACCESS are dropped before the generic bits are expanded, so
    // GENERIC_READ alone becomes exactly FILE_GENERIC_READ.
    std::uint32_t mapped = mask & FILE_ALL_ACCESS;
    if (mask & GENERIC_READ)
        mapped |= FILE_GENERIC_READ;
    if (mask & GENERIC_WRITE)
        mapped |= FILE_GENERIC_WRITE;
    if (mask & GENERIC_EXECUTE)
        mapped |= FILE_GENERIC_EXECUTE;
    if (mask & GENERIC_ALL)
        mapped |= FILE_ALL_ACCESS;
    return mapped;
}

std::string MaskLetters(std::uint32_t mask)
{
    if (mask == MASK_DENY)
        return "N";
    const std::uint32_t mapped = MapGenericMask(mask);
    std::string letters;
    for (const Letter& l : kLetters) {
        // A letter needs every bit of its set; a mask holding only part of FILE_GENERIC_WRITE
        // gives no W.
        if ((mapped & l.rights) == l.rights)
            letters += l.letter;
    }
    return letters;
}

std::vector<CSid> AccountSids(const CAccountDirectory& accounts, const CSid& account)
{
    if (account == Known(kEveryone) || account == Known(kAnonymous))
        return {account};
    std::vector<CSid> sids {account, Known(kEveryone), Known(kAuthenticatedUsers)};
    for (const CSid& group : accounts.GroupsOf(account)) {
        if (!Contains(sids, group))
            sids.push_back(group);
    }
    return sids;
}

CEffectiveAccess EvaluateAccess(const CSecurityDescriptor& descriptor, const std::vector<CSid>& sidsIn)
{
    CEffectiveAccess access;
    if (!descriptor.m_dacl) {
        access.allowed = access.effective = FILE_ALL_ACCESS;
        CAccessReason reason;
        reason.kind = CAccessReason::Kind::NoDacl;
        reason.rights = MaskLetters(FILE_ALL_ACCESS);
        access.because.push_back(reason);
        return access;
    }
    const std::vector<CAce>& entries = descriptor.m_dacl->m_entries;

    // A copy, so that OWNER RIGHTS can join the list only when the SIDs include the owner, without
    // touching the caller's list.
    std::vector<CSid> sids = sidsIn;
    const bool isOwner = descriptor.m_owner && Contains(sids, *descriptor.m_owner);
    bool ownerRightsEntry = false;
    if (isOwner) {
        sids.push_back(Known(kOwnerRights));
        // An inherit-only or object-typed OWNER RIGHTS entry does not count, so the owner then
        // keeps the implicit READ_CONTROL and WRITE_DAC.
        ownerRightsEntry = std::any_of(entries.begin(), entries.end(), [](const CAce& ace) {
            return AppliesToObject(ace) && ace.sid == Known(kOwnerRights);
        });
    }

    // The check itself, remembering which rights each entry decided.
    std::uint32_t granted = isOwner && !ownerRightsEntry ? kOwnerImplicit : 0;
    const std::uint32_t byOwner = granted;
    std::uint32_t refused = 0;
    std::vector<std::size_t> applying;
    std::vector<std::uint32_t> decided(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CAce& ace = entries[i];
        if (!AppliesToObject(ace) || !Contains(sids, ace.sid))
            continue;
        applying.push_back(i);
        const std::uint32_t rights = MapGenericMask(ace.mask);
        // Only bits that no earlier entry granted or refused. Example: allow R at 0, then deny R
        // at 1, gives decided[1] of 0, so R stays granted and entry 1 gets a NoEffect reason.
        decided[i] = rights & ~granted & ~refused;
        if (ace.IsDeny()) {
            access.denied |= rights;
            refused |= decided[i];
        } else {
            access.allowed |= rights;
            granted |= decided[i];
        }
    }
    access.effective = granted;

    // Rights that share a reason are named together.
    for (std::size_t l = 0; l < kReasonLetters; ++l) {
        const std::uint32_t set = kLetters[l].rights;
        CAccessReason reason;
        // Allowed needs the whole set granted. Otherwise any refused bit makes the letter Denied,
        // and with neither it keeps the default NotAllowed with no entries.
        if ((granted & set) == set) {
            reason.kind = CAccessReason::Kind::Allowed;
            reason.owner = (byOwner & set) != 0;
            for (const std::size_t i : applying) {
                if (!entries[i].IsDeny() && (decided[i] & set))
                    reason.entries.push_back(i);
            }
        } else if (refused & set) {
            reason.kind = CAccessReason::Kind::Denied;
            for (const std::size_t i : applying) {
                if (entries[i].IsDeny() && (decided[i] & set))
                    reason.entries.push_back(i);
            }
        }
        // Letters with the same kind, entries and owner flag share one reason, appended in letter
        // order; for a non-owner, one full-access allow entry gives a single reason "RWXDPO".
        const auto same = std::find_if(access.because.begin(), access.because.end(), [&reason](const CAccessReason& r) {
            return r.kind == reason.kind && r.entries == reason.entries && r.owner == reason.owner;
        });
        if (same != access.because.end())
            same->rights += kLetters[l].letter;
        else {
            reason.rights = std::string(1, kLetters[l].letter);
            access.because.push_back(reason);
        }
    }
    for (const std::size_t i : applying) {
        if (decided[i] == 0) {
            CAccessReason reason;
            reason.kind = CAccessReason::Kind::NoEffect;
            // Uses the entry's raw mask, so an entry holding MASK_DENY shows as "N".
            reason.rights = MaskLetters(entries[i].mask);
            reason.entries = {i};
            access.because.push_back(reason);
        }
    }
    return access;
}

} // namespace permix
