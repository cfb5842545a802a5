/*
 * Edits the DACL of one object at a time. Read, through GetInfo or GetInfoDir, opens the object
 * and keeps its handle, its parsed descriptor and its bytes as read. FindAce, Remove and Add work
 * only on the in-memory m_dacl, noting what changed. Update builds and rechecks the descriptor,
 * then backs up the original bytes and writes them through the same handle, unless the run is a
 * dry run. Failures are reported through SetLastError and through m_failure and m_strError.
 */
#include "permix/filesecurity.h"

#include "permix/backup.h"
#include "permix/lasterror.h"
#include "permix/ntfslayout.h"
#include "permix/param.h"

#include <algorithm>
#include <cerrno>

namespace permix {

// accounts is held by reference and must outlive this object; run may be null.
CMyFileSecurity::CMyFileSecurity(const CAccountDirectory& accounts, CRun* run)
    : m_accounts(accounts)
    , m_pRun(run)
{
}

void CMyFileSecurity::SetError(const std::string& label)
{
    m_failure = LastFailure(label);
    m_strError = m_failure.Text();
}

void CMyFileSecurity::CloseFile()
{
    m_hFile.Reset();
}

std::uint32_t CMyFileSecurity::LookupSid(const std::string& name, CSid& sid)
{
    return m_accounts.LookupName(SplitAccountName(name), sid);
}

int CMyFileSecurity::UserExist(const std::string& name)
{
    CSid sid;
    const std::uint32_t code = LookupSid(name, sid);
    SetLastError(code);
    return code == 0;
}

// Each read closes the previous handle and forgets the previous edits, so edits never carry over
// to the next object.
int CMyFileSecurity::Read(const std::string& path, ObjectKind kind, const char* openLabel)
{
    CloseFile();
    m_removed.clear();
    m_added.clear();
    m_passedOver = false;
    struct stat info { };
    m_hFile = OpenObject(path.c_str(), kind, &info);
    if (!m_hFile.IsOpen()) {
        SetLastError(static_cast<std::uint32_t>(errno));
        SetError(std::string(openLabel) + "(" + path + ") invalid handle");
        return 0;
    }
    // A passed-over object is closed and answers 0 with last error 0, which tells it apart from a
    // failure.
    if (m_admission && !m_admission(path, info)) {
        CloseFile();
        m_passedOver = true;
        SetLastError(0);
        return 0;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadDescriptor(m_hFile.Get(), bytes, m_attribute)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        SetError("GetInfo");
        return 0;
    }
    auto descriptor = CSecurityDescriptor::Parse(bytes);
    if (!descriptor) {
        SetLastError(EINVAL);
        SetError("GetInfo");
        return 0;
    }
    if (!descriptor->m_dacl) {
        SetLastError(ENODATA);
        SetError("GetInfo");
        return 0;
    }
    if (descriptor->m_dacl->HasOtherKinds()) {
        SetLastError(EOPNOTSUPP);
        SetError("GetInfo");
        return 0;
    }
    // Set only once every check has passed; m_original stays as read and is not replaced by
    // Update.
    m_dacl = *descriptor->m_dacl;
    m_descriptor = std::move(*descriptor);
    m_strPath = path;
    m_original = std::move(bytes);
    SetLastError(0);
    return 1;
}

int CMyFileSecurity::GetInfo(const std::string& path)
{
    return Read(path, ObjectKind::File, "GetInfo");
}

int CMyFileSecurity::GetInfoDir(const std::string& path)
{
    return Read(path, ObjectKind::Folder, "GetInfoDir");
}

int CMyFileSecurity::FindAce(const std::string& name)
{
    const AccountName wanted = SplitAccountName(name);
    const auto asSid = CSid::FromText(wanted.name);
    for (const CAce& ace : m_dacl.m_entries) {
        std::string account;
        std::string domain;
        // A SID that maps to nothing gives empty texts, and so never matches by name.
        m_accounts.LookupSid(ace.sid, account, domain);
        // With a prefix, both the name and the domain must match, ignoring case.
        const bool byName = !account.empty() && EqualsIgnoreCase(account, wanted.name)
            && (wanted.prefix.empty() || EqualsIgnoreCase(domain, wanted.prefix));
        if (byName || (asSid && account.empty() && ace.sid == *asSid))
            return 1;
    }
    return 0;
}

int CMyFileSecurity::Remove(const std::string& name)
{
    CSid sid;
    const std::uint32_t code = LookupSid(name, sid);
    if (code != 0) {
        SetLastError(code);
        SetError("Remove");
        return 0;
    }
    auto& entries = m_dacl.m_entries;
    // stable_partition keeps the order of the remaining entries, and of the removed ones in
    // m_removed.
    const auto taken = std::stable_partition(entries.begin(), entries.end(),
        [&sid](const CAce& ace) { return ace.sid != sid; });
    const auto removed = entries.end() - taken;
    m_removed.insert(m_removed.end(), taken, entries.end());
    entries.erase(taken, entries.end());
    // No matching entry leaves the list unchanged and answers ERROR_NOT_FOUND.
    if (removed == 0) {
        SetLastError(ERROR_NOT_FOUND);
        SetError("Remove");
        return 0;
    }
    return 1;
}

int CMyFileSecurity::Add(const std::string& name, std::uint8_t flags, std::uint32_t mask)
{
    CSid sid;
    const std::uint32_t code = LookupSid(name, sid);
    if (code != 0) {
        SetLastError(code);
        SetError("Add");
        return 0;
    }
    CAce ace;
    ace.type = mask == MASK_DENY ? layout::ACCESS_DENIED_ACE_TYPE : layout::ACCESS_ALLOWED_ACE_TYPE;
    ace.flags = flags;
    ace.mask = mask;
    ace.sid = sid;
    m_added.push_back(ace);
    // Appended at the end; Update's canonical ordering decides where it finally goes.
    m_dacl.m_entries.push_back(std::move(ace));
    return 1;
}

int CMyFileSecurity::Update()
{
    if (!m_hFile.IsOpen()) {
        SetLastError(EBADF);
        SetError("Update");
        return 0;
    }
    // Works on copies, so a failed check leaves m_dacl and m_descriptor as they were.
    CDacl dacl = m_dacl;
    dacl.Canonicalize();
    CSecurityDescriptor descriptor = m_descriptor;
    descriptor.m_dacl = dacl;
    const std::vector<std::uint8_t> bytes = descriptor.Build();
    // Check what is about to be written as strictly as what is read.
    const auto check = bytes.empty() ? std::nullopt : CSecurityDescriptor::Parse(bytes);
    if (!check || !check->m_dacl || !(*check->m_dacl == dacl)) {
        // An empty build is reported as EOVERFLOW; a descriptor that does not parse back to the
        // same DACL is reported as EINVAL.
        SetLastError(bytes.empty() ? EOVERFLOW : EINVAL);
        SetError("Update");
        return 0;
    }
    if (m_pRun && m_pRun->dryRun) {
        // A dry run adopts the canonical order in m_dacl but leaves m_descriptor and the disk
        // unchanged.
        m_dacl = dacl;
        SetLastError(0);
        return 1;
    }
    // The backup is written before the object. Because m_original is not replaced after a write, a
    // second Update of the same read records the bytes as first read.
    if (m_pRun && m_pRun->backup && !m_pRun->backup->Record(m_strPath, m_original)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        SetError("Backup(" + m_pRun->backup->Path() + ")");
        m_pRun->stopped = true;
        return 0;
    }
    if (!WriteDescriptor(m_hFile.Get(), bytes, m_attribute)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        SetError("Update");
        return 0;
    }
    m_descriptor = descriptor;
    m_dacl = dacl;
    SetLastError(0);
    return 1;
}

} // namespace permix
