/*
 * Answers account lookups in both directions for one host, from three sources: a fixed table of
 * well-known Windows accounts, mappings of local uids and gids to SIDs read from an ntfs-3g user
 * mapping file, and SID text written as a name. ForVolume builds a directory from the host name
 * and the system's user and group databases, then feeds the volume's mapping file to
 * LoadUserMapping. That fills the mappings which LookupName, LookupSid and GroupsOf search. The
 * local databases are reached only through the LocalAccounts callbacks, and a callback left empty
 * makes the steps that need it be skipped.
 */
#include "permix/accounts.h"

#include "permix/lasterror.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace permix {
namespace {

// One fixed account: LookupName matches its name and domain, LookupSid matches its SID text.
struct WellKnown {
    const char* domain; // as the system reports it; "" for none
    const char* name;
    const char* sid;
};

// The accounts every Windows system knows, with the domain it reports for each.
constexpr WellKnown kWellKnown[] = {
    {"", "Everyone", "S-1-1-0"},
    {"", "CREATOR OWNER", "S-1-3-0"},
    {"", "CREATOR GROUP", "S-1-3-1"},
    {"", "OWNER RIGHTS", "S-1-3-4"},
    {"NT AUTHORITY", "DIALUP", "S-1-5-1"},
    {"NT AUTHORITY", "NETWORK", "S-1-5-2"},
    {"NT AUTHORITY", "BATCH", "S-1-5-3"},
    {"NT AUTHORITY", "INTERACTIVE", "S-1-5-4"},
    {"NT AUTHORITY", "SERVICE", "S-1-5-6"},
    {"NT AUTHORITY", "ANONYMOUS LOGON", "S-1-5-7"},
    {"NT AUTHORITY", "SELF", "S-1-5-10"},
    {"NT AUTHORITY", "Authenticated Users", "S-1-5-11"},
    {"NT AUTHORITY", "RESTRICTED", "S-1-5-12"},
    {"NT AUTHORITY", "SYSTEM", "S-1-5-18"},
    {"NT AUTHORITY", "LOCAL SERVICE", "S-1-5-19"},
    {"NT AUTHORITY", "NETWORK SERVICE", "S-1-5-20"},
    {"BUILTIN", "Administrators", "S-1-5-32-544"},
    {"BUILTIN", "Users", "S-1-5-32-545"},
    {"BUILTIN", "Guests", "S-1-5-32-546"},
    {"BUILTIN", "Power Users", "S-1-5-32-547"},
    {"BUILTIN", "Account Operators", "S-1-5-32-548"},
    {"BUILTIN", "Server Operators", "S-1-5-32-549"},
    {"BUILTIN", "Print Operators", "S-1-5-32-550"},
    {"BUILTIN", "Backup Operators", "S-1-5-32-551"},
    {"BUILTIN", "Replicator", "S-1-5-32-552"},
    {"BUILTIN", "Remote Desktop Users", "S-1-5-32-555"},
    {"BUILTIN", "Network Configuration Operators", "S-1-5-32-556"},
    {"BUILTIN", "IIS_IUSRS", "S-1-5-32-568"},
    {"NT SERVICE", "TrustedInstaller",
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"},
    {"APPLICATION PACKAGE AUTHORITY", "ALL APPLICATION PACKAGES", "S-1-15-2-1"},
    {"Mandatory Label", "High Mandatory Level", "S-1-16-12288"},
};

// Accepts only a whole decimal string in uint32 range: "42" gives 42, while "", "42x", "+42", "
// 42" and "4294967296" give nothing, so a name that merely starts with digits is left for a lookup
// by name.
std::optional<std::uint32_t> ParseId(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Drops spaces and tabs at both ends and a carriage return at the end, so lines of a file with
// CRLF endings parse like plain ones.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Compares byte by byte: ASCII letters match in either case, while bytes from 0x80 up must be
// equal, so names outside ASCII compare exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)))
            return false;
    }
    return true;
}

// Only the first backslash splits: "A\B\C" gives prefix "A" and name "B\C".
AccountName SplitAccountName(std::string_view text)
{
    const std::size_t slash = text.find('\\');
    if (slash == std::string_view::npos)
        return {{}, std::string(text)};
    return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

// Each callback uses the reentrant lookup with a buffer of its own and answers nothing when the
// entry is missing or the call fails; the group lookups get the larger buffer.
LocalAccounts LocalAccounts::System()
{
    LocalAccounts local;
    local.userId = [](const std::string& name) -> std::optional<std::uint32_t> {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return std::nullopt;
        return found->pw_uid;
    };
    local.groupId = [](const std::string& name) -> std::optional<std::uint32_t> {
        std::vector<char> buffer(65536);
        group entry {};
        group* found = nullptr;
        if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return std::nullopt;
        return found->gr_gid;
    };
    local.userName = [](std::uint32_t uid) -> std::optional<std::string> {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return std::nullopt;
        return std::string(found->pw_name);
    };
    local.groupName = [](std::uint32_t gid) -> std::optional<std::string> {
        std::vector<char> buffer(65536);
        group entry {};
        group* found = nullptr;
        if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return std::nullopt;
        return std::string(found->gr_name);
    };
    local.groupsOfUser = [](const std::string& name) -> std::vector<std::uint32_t> {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return {};
        std::vector<gid_t> groups(64);
        // When the array is too small, getgrouplist reports the count it needs. Up to four tries
        // grow the array to that count, or double it when the count reported is no larger.
        for (int attempt = 0; attempt < 4; ++attempt) {
            int count = static_cast<int>(groups.size());
            if (getgrouplist(name.c_str(), found->pw_gid, groups.data(), &count) >= 0) {
                groups.resize(static_cast<std::size_t>(count));
                return {groups.begin(), groups.end()};
            }
            groups.resize(static_cast<std::size_t>(count) > groups.size() ? static_cast<std::size_t>(count)
                                                                          : 2 * groups.size());
        }
        // When every try falls short, only the user's primary group is answered.
        return {found->pw_gid};
    };
    return local;
}

CAccountDirectory::CAccountDirectory(std::string hostName, LocalAccounts local)
    : m_hostName(std::move(hostName))
    , m_local(std::move(local))
{
}

CAccountDirectory CAccountDirectory::ForVolume(const std::string& volumeRoot)
{
    // gethostname gets one byte less than the zeroed buffer, so the last byte always ends the name
    // even if the name was cut short.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    // An empty host name makes IsThisHost false for every prefix and gives mapped accounts an
    // empty domain in LookupSid.
    CAccountDirectory directory(host, LocalAccounts::System());
    if (volumeRoot.empty())
        return directory;
    // The mapping file is ntfs-3g's own; a link in its place is not read.
    const std::string path = volumeRoot + "/.NTFS-3G/UserMapping";
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return directory;
    std::string text;
    char buffer[4096];
    constexpr std::size_t kMaxMappingBytes = 1 << 20; // ntfs-3g reads far less
    // Reading stops at end of file, on an error, or once about 1 MiB has arrived (the last read
    // may add up to 4 KiB more); whatever was read is still loaded.
    while (text.size() < kMaxMappingBytes) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    directory.LoadUserMapping(text);
    return directory;
}

// Lines are taken one at a time and trimmed; a line without two colons, or whose third field is
// not SID text, is skipped silently. A line with both a user and a group field maps only the user.
void CAccountDirectory::LoadUserMapping(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // The last line needs no newline: when none is left, the rest of the text is the line and
        // the loop ends after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string user(Trim(line.substr(0, first)));
        const std::string groupText(Trim(line.substr(first + 1, second - first - 1)));
        const auto sid = CSid::FromText(Trim(line.substr(second + 1)));
        if (!sid)
            continue;
        if (!user.empty()) {
            // A numeric field is taken as the id itself, so "1000" maps uid 1000 even when no such
            // user exists; other text is looked up by name, and a name the system does not know
            // drops the line.
            auto uid = ParseId(user);
            if (!uid && m_local.userId)
                uid = m_local.userId(user);
            if (uid)
                m_mappings.push_back({false, *uid, *sid, m_local.userName ? m_local.userName(*uid) : std::nullopt});
        } else if (!groupText.empty()) {
            auto gid = ParseId(groupText);
            if (!gid && m_local.groupId)
                gid = m_local.groupId(groupText);
            if (gid)
                m_mappings.push_back({true, *gid, *sid, m_local.groupName ? m_local.groupName(*gid) : std::nullopt});
        }
    }
}

// The prefix matches, case ignored, either the full host name or its part before the first dot:
// for host "pc.lan", both "PC" and "pc.lan" count as this host.
bool CAccountDirectory::IsThisHost(std::string_view prefix) const
{
    if (m_hostName.empty())
        return false;
    if (EqualsIgnoreCase(prefix, m_hostName))
        return true;
    const std::string_view shortName = std::string_view(m_hostName).substr(0, m_hostName.find('.'));
    return EqualsIgnoreCase(prefix, shortName);
}

std::uint32_t CAccountDirectory::LookupName(const AccountName& account, CSid& sid) const
{
    // The steps run in order: the well-known table, SID text, mapped accounts by stored name, then
    // by the id the system gives the name. The first hit answers 0.
    const bool local = account.prefix.empty() || IsThisHost(account.prefix);
    bool wellKnownDomain = false;
    for (const WellKnown& known : kWellKnown) {
        if (*known.domain && EqualsIgnoreCase(account.prefix, known.domain))
            wellKnownDomain = true;
        if (!EqualsIgnoreCase(account.name, known.name))
            continue;
        if (account.prefix.empty() || EqualsIgnoreCase(account.prefix, known.domain)) {
            sid = *CSid::FromText(known.sid);
            return 0;
        }
    }
    // A prefix that is neither this host nor a table domain names another system. A table domain
    // whose name was not in the table stops here as well, without the local lookups.
    if (!local && !wellKnownDomain)
        return EHOSTUNREACH;
    if (wellKnownDomain)
        return ERROR_NONE_MAPPED;
    // A bare or host-prefixed name that parses as SID text stands for that SID as written.
    if (const auto text = CSid::FromText(account.name)) {
        sid = *text;
        return 0;
    }
    // A name that is both a user and a group (Debian's "daemon") is the user. The
    // names of mapped accounts are known already; the system's databases are asked
    // only for other names (another name of a mapped user, say).
    for (bool groups : {false, true}) {
        for (const Mapping& m : m_mappings) {
            if (m.isGroup == groups && m.name && *m.name == account.name) {
                sid = m.sid;
                return 0;
            }
        }
    }
    // Otherwise the system turns the name into a uid, then into a gid. A uid is checked only
    // against user mappings and a gid only against group mappings; the first one with that id
    // answers.
    if (m_local.userId) {
        if (const auto uid = m_local.userId(account.name)) {
            for (const Mapping& m : m_mappings) {
                if (!m.isGroup && m.id == *uid) {
                    sid = m.sid;
                    return 0;
                }
            }
        }
    }
    if (m_local.groupId) {
        if (const auto gid = m_local.groupId(account.name)) {
            for (const Mapping& m : m_mappings) {
                if (m.isGroup && m.id == *gid) {
                    sid = m.sid;
                    return 0;
                }
            }
        }
    }
    return ERROR_NONE_MAPPED;
}

// The table is checked first, by SID text, so a well-known SID keeps its table name and domain
// even if a mapping line uses it. A mapping answers only when its name was found at load time. One
// without a name is passed over, and a later mapping with the same SID may answer. Mapped accounts
// report the host name up to its first dot as their domain. On failure both outputs are cleared.
bool CAccountDirectory::LookupSid(const CSid& sid, std::string& name, std::string& domain) const
{
    const std::string text = sid.ToText();
    for (const WellKnown& known : kWellKnown) {
        if (text == known.sid) {
            name = known.name;
            domain = known.domain;
            return true;
        }
    }
    for (const Mapping& m : m_mappings) {
        if (m.sid != sid)
            continue;
        if (m.name) {
            name = *m.name;
            domain = m_hostName.substr(0, m_hostName.find('.'));
            return true;
        }
    }
    name.clear();
    domain.clear();
    return false;
}

// Only the first mapped user with this SID and a known name is used. Its group ids from
// groupsOfUser become SIDs through the group mappings, each SID once and in the order the ids
// come; ids with no group mapping are dropped.
std::vector<CSid> CAccountDirectory::GroupsOf(const CSid& sid) const
{
    std::vector<CSid> groups;
    if (!m_local.groupsOfUser)
        return groups;
    for (const Mapping& user : m_mappings) {
        if (user.isGroup || user.sid != sid || !user.name)
            continue;
        for (const std::uint32_t gid : m_local.groupsOfUser(*user.name)) {
            for (const Mapping& group : m_mappings) {
                if (group.isGroup && group.id == gid
                    && std::find(groups.begin(), groups.end(), group.sid) == groups.end())
                    groups.push_back(group.sid);
            }
        }
        break;
    }
    return groups;
}

} // namespace permix
