// One object's access list while it is being edited: read, edit in memory, check,
// write once. Nothing changes on disk before Update.
#pragma once

#include "permix/accounts.h"
#include "permix/lasterror.h"
#include "permix/run.h"
#include "permix/securitydescriptor.h"
#include "permix/xattrio.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace permix {

class CMyFileSecurity {
public:
    // With a run, Update honours its dry run and hands each descriptor to its
    // backup before writing.
    explicit CMyFileSecurity(const CAccountDirectory& accounts, CRun* run = nullptr);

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
    // a malformed one is never written (EINVAL). The descriptor as read goes to the
    // run's backup first; when it cannot be recorded nothing is written, the label
    // is "Backup(<backup file>)" and the run is stopped. A dry run checks the new
    // descriptor and writes nothing.
    int Update();

    void CloseFile();
    void SetError(const std::string& label);

    // Asked once GetInfo or GetInfoDir has opened an object, with what the object
    // is, before its list is read: false passes it over, and the read answers 0
    // with PassedOver() set and no error. The walk decides so where a run may go.
    using Admission = std::function<bool(const std::string& path, const struct stat& info)>;
    void SetAdmission(Admission admission) { m_admission = std::move(admission); }
    bool PassedOver() const { return m_passedOver; }

    CRun* Run() const { return m_pRun; }
    const CAccountDirectory& Accounts() const { return m_accounts; }

    std::string m_strError;
    CFailure m_failure; // the last failure; m_strError is its text
    CDacl m_dacl;
    UniqueFd m_hFile;

    // The entries Remove took out and Add put in since the last read.
    std::vector<CAce> m_removed;
    std::vector<CAce> m_added;

private:
    int Read(const std::string& path, ObjectKind kind, const char* openLabel);
    std::uint32_t LookupSid(const std::string& name, CSid& sid);

    const CAccountDirectory& m_accounts;
    CRun* m_pRun;
    std::string m_strPath; // the object last read, as named to GetInfo
    std::vector<std::uint8_t> m_original; // its descriptor's bytes as read
    CSecurityDescriptor m_descriptor; // the last descriptor read; its DACL is m_dacl
    const char* m_attribute = kNtfsAclAttribute;
    Admission m_admission;
    bool m_passedOver = false;
};

} // namespace permix
