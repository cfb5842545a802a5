// Account lookup by name and by SID, standing in for the system's account
// database: the well-known accounts, local Linux users and groups mapped to SIDs
// by the volume's ntfs-3g user mapping file, and names written as SID text.
#pragma once

#include "permix/sid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace permix {

// "PREFIX\name" split at the first backslash; prefix empty for a bare name.
struct AccountName {
    std::string prefix;
    std::string name;
};
AccountName SplitAccountName(std::string_view text);

// Local users and groups by name and by number; the default answers from the
// system's databases (getpwnam_r and friends), a test may give its own.
struct LocalAccounts {
    std::function<std::optional<std::uint32_t>(const std::string&)> userId;
    std::function<std::optional<std::uint32_t>(const std::string&)> groupId;
    std::function<std::optional<std::string>(std::uint32_t)> userName;
    std::function<std::optional<std::string>(std::uint32_t)> groupName;
    // The groups of a user, its primary group among them.
    std::function<std::vector<std::uint32_t>(const std::string&)> groupsOfUser;

    static LocalAccounts System();
};

class CAccountDirectory {
public:
    CAccountDirectory(std::string hostName, LocalAccounts local);

    // This machine's directory, with the mapping file of the volume mounted at
    // volumeRoot when there is one (".NTFS-3G/UserMapping").
    static CAccountDirectory ForVolume(const std::string& volumeRoot);

    // Reads ntfs-3g's mapping lines "user:group:SID" ('#' starts a comment). The
    // user or group is a number or a name; the line "::SID" (ntfs-3g's pattern for
    // implicit mappings) is not a named account and is skipped.
    void LoadUserMapping(std::string_view text);

    // 0 and the SID when the account exists; otherwise an error code:
    // ERROR_NONE_MAPPED for a name that maps to nothing, EHOSTUNREACH for a prefix
    // naming a system other than this one. Prefixes this machine answers for: its
    // host name (with or without domain part), "BUILTIN" and "NT AUTHORITY" for the
    // accounts in those domains, and none.
    std::uint32_t LookupName(const AccountName& account, CSid& sid) const;

    // The account name and domain of a SID; false when it maps to nothing.
    bool LookupSid(const CSid& sid, std::string& name, std::string& domain) const;

    // The SIDs of the mapped groups that the local user mapped to sid belongs to,
    // as ntfs-3g counts a user's groups; none for any other SID.
    std::vector<CSid> GroupsOf(const CSid& sid) const;

    const std::string& HostName() const { return m_hostName; }

private:
    // One mapped user or group, its name looked up once when the mapping is read.
    struct Mapping {
        bool isGroup;
        std::uint32_t id;
        CSid sid;
        std::optional<std::string> name;
    };
    bool IsThisHost(std::string_view prefix) const;

    std::string m_hostName;
    LocalAccounts m_local;
    std::vector<Mapping> m_mappings;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace permix
