// One object's access list while it is being edited: read, edit in memory, check,
// write once. Nothing changes on disk before Update.
#pragma once

#include "permix/accounts.h"
#include "permix/securitydescriptor.h"
#include "permix/xattrio.h"

#include <cstdint>
#include <string>

namespace permix {

class CMyFileSecurity {
public:
    explicit CMyFileSecurity(const CAccountDirectory& accounts);

    // Non-zero when the account can be looked up.
    int UserExist(const std::string& name);

    // Opens the file (never through a symbolic link) and reads its DACL into
    // m_dacl. A list holding entries of kinds other than allow, deny, object allow
    // and object deny is refused with the label "GetInfo" (EOPNOTSUPP): writing it
    // back without them would lose access rules.
    int GetInfo(const std::string& path);
    int GetInfoDir(const std::string& path);

    // Non-zero when m_dacl holds an entry whose SID names the account. A name
    // given as SID text also matches that SID when it maps to no account name.
    int FindAce(const std::string& name);

    // Removes every entry of the account's SID, whatever its kind and flags.
    int Remove(const std::string& name);

    // Appends an entry: deny with all bits for MASK_DENY, allow otherwise.
    int Add(const std::string& name, std::uint8_t flags, std::uint32_t mask);

    // Puts m_dacl in canonical order and writes it, with everything else of the
    // descriptor as read. The new descriptor is parsed again before it is written;
    // a malformed one is never written (EINVAL).
    int Update();

    void CloseFile();
    void SetError(const std::string& label);

    std::string m_strError;
    CDacl m_dacl;
    UniqueFd m_hFile;

private:
    int Read(const std::string& path, ObjectKind kind, const char* openLabel);
    std::uint32_t LookupSid(const std::string& name, CSid& sid);

    const CAccountDirectory& m_accounts;
    CSecurityDescriptor m_descriptor; // the last descriptor read; its DACL is m_dacl
    const char* m_attribute = kNtfsAclAttribute;
};

} // namespace permix
