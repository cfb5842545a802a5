/*
 * Tests account lookups in CAccountDirectory against fixed local users and groups and an ntfs-3g
 * style user mapping, plus SplitAccountName and FormatError. FakeLocal answers name and id queries
 * from two static maps. Directory joins them with a host name and a mapping text holding a
 * comment, a CRLF line, numeric ids, a line with neither user nor group, a malformed line and a
 * user with no local account. The parameterized cases check which names resolve, to which SID, and
 * which error comes back otherwise.
 */
#include "permix/accounts.h"
#include "permix/lasterror.h"
#include "support/casename.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace permix {
namespace {

// Two local users and a group, as a Debian machine has them.
LocalAccounts FakeLocal()
{
    // Static maps let the capture-free lambdas use them after FakeLocal returns.
    static const std::map<std::string, std::uint32_t> users {{"daemon", 1}, {"nobody", 65534}, {"alice", 1000}};
    static const std::map<std::string, std::uint32_t> groups {{"daemon", 1}, {"staff", 50}};
    LocalAccounts local;
    local.userId = [](const std::string& n) -> std::optional<std::uint32_t> {
        const auto it = users.find(n);
        return it == users.end() ? std::nullopt : std::optional(it->second);
    };
    local.groupId = [](const std::string& n) -> std::optional<std::uint32_t> {
        const auto it = groups.find(n);
        return it == groups.end() ? std::nullopt : std::optional(it->second);
    };
    local.userName = [](std::uint32_t id) -> std::optional<std::string> {
        // Reverse lookups scan the map; ids are unique here, so the first match is the only one.
        for (const auto& [n, v] : users)
            if (v == id)
                return n;
        return std::nullopt;
    };
    local.groupName = [](std::uint32_t id) -> std::optional<std::string> {
        for (const auto& [n, v] : groups)
            if (v == id)
                return n;
        return std::nullopt;
    };
    return local;
}

CAccountDirectory Directory()
{
    CAccountDirectory directory("ntfsbox.example.org", FakeLocal());
    // Accounts are named by name or by number (65534, 50); ghost has no local account, which is
    // why it stays unresolved below.
    directory.LoadUserMapping(
        "# ntfs-3g user mapping\n"
        "daemon::S-1-5-21-11-22-33-1001\n"
        "65534::S-1-5-21-11-22-33-1002\r\n"
        ":daemon:S-1-5-21-11-22-33-513\n"
        ":50:S-1-5-21-11-22-33-1050\n"
        "::S-1-5-21-11-22-33-10000\n"
        "broken line\n"
        "ghost::S-1-5-21-11-22-33-1003\n");
    return directory;
}

// One lookup case: the account text, the expected error (0 for success) and, on success, the
// expected SID text.
struct NameCase {
    const char* name;
    std::uint32_t error;
    const char* sid;
};

// Names the case in test listings.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class permix_account_lookup_test : public ::testing::TestWithParam<NameCase> { };

TEST_P(permix_account_lookup_test, resolves_names)
{
    const auto directory = Directory();
    CSid sid;
    // The text is split at its prefix as a user would type DOMAIN\name; the result compared is
    // LookupName's error code.
    EXPECT_EQ(directory.LookupName(SplitAccountName(GetParam().name), sid), GetParam().error);
    // The SID is compared only when success is expected.
    if (GetParam().error == 0) {
        EXPECT_EQ(sid.ToText(), GetParam().sid);
    }
}

// Well-known names match in any case, with or without their authority prefix, but BUILTIN\SYSTEM
// fails; mapped users resolve bare or under the short or full host name, while another host's
// prefix gives EHOSTUNREACH; alice (local but unmapped), unknown names, ghost and the empty name
// give ERROR_NONE_MAPPED; a SID written as text resolves to itself.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_account_lookup_test,
    ::testing::Values(NameCase {"Everyone", 0, "S-1-1-0"}, NameCase {"EVERYONE", 0, "S-1-1-0"},
        NameCase {"SYSTEM", 0, "S-1-5-18"}, NameCase {"NT AUTHORITY\\SYSTEM", 0, "S-1-5-18"},
        NameCase {"Administrators", 0, "S-1-5-32-544"},
        NameCase {"BUILTIN\\Administrators", 0, "S-1-5-32-544"},
        NameCase {"builtin\\users", 0, "S-1-5-32-545"},
        NameCase {"Authenticated Users", 0, "S-1-5-11"}, NameCase {"CREATOR OWNER", 0, "S-1-3-0"},
        NameCase {"BUILTIN\\SYSTEM", ERROR_NONE_MAPPED, ""},
        NameCase {"daemon", 0, "S-1-5-21-11-22-33-1001"},
        NameCase {"nobody", 0, "S-1-5-21-11-22-33-1002"},
        NameCase {"staff", 0, "S-1-5-21-11-22-33-1050"},
        NameCase {"NTFSBOX\\daemon", 0, "S-1-5-21-11-22-33-1001"},
        NameCase {"ntfsbox.example.org\\nobody", 0, "S-1-5-21-11-22-33-1002"},
        NameCase {"OTHERPC\\daemon", EHOSTUNREACH, ""},
        NameCase {"alice", ERROR_NONE_MAPPED, ""}, NameCase {"nosuchuser", ERROR_NONE_MAPPED, ""},
        NameCase {"ghost", ERROR_NONE_MAPPED, ""},
        NameCase {"S-1-5-21-7-8-9-500", 0, "S-1-5-21-7-8-9-500"},
        NameCase {"", ERROR_NONE_MAPPED, ""}),
    testing_support::CaseName());

TEST(permix_accounts_test, sids_map_back_to_name_and_domain)
{
    const auto directory = Directory();
    std::string name, domain;
    ASSERT_TRUE(directory.LookupSid(*CSid::FromText("S-1-5-32-544"), name, domain));
    EXPECT_EQ(name + "|" + domain, "Administrators|BUILTIN");
    ASSERT_TRUE(directory.LookupSid(*CSid::FromText("S-1-5-21-11-22-33-1001"), name, domain));
    // A mapped user's domain is the host name's first label in lower case.
    EXPECT_EQ(name + "|" + domain, "daemon|ntfsbox");
    ASSERT_TRUE(directory.LookupSid(*CSid::FromText("S-1-5-21-11-22-33-513"), name, domain));
    // The mapped group SID gives back the group's local name; only the name is checked.
    EXPECT_EQ(name, "daemon");
    // ghost's SID is in the mapping but ghost has no local account, so the lookup fails and both
    // outputs come back empty.
    EXPECT_FALSE(directory.LookupSid(*CSid::FromText("S-1-5-21-11-22-33-1003"), name, domain));
    EXPECT_TRUE(name.empty() && domain.empty());
}

TEST(permix_accounts_test, split_at_first_backslash)
{
    // Only the first backslash splits, so the name keeps any later ones.
    const auto a = SplitAccountName("DOM\\sub\\x");
    EXPECT_EQ(a.prefix, "DOM");
    EXPECT_EQ(a.name, "sub\\x");
    EXPECT_TRUE(SplitAccountName("daemon").prefix.empty());
}

TEST(permix_format_error_test, label_code_and_message)
{
    // FormatError reads the code set here: the label, then "error! (rc=N)" with N in decimal, then
    // the message, for an errno value and a mapping error alike.
    SetLastError(ENOENT);
    EXPECT_EQ(FormatError("scandir/FindAll"), "scandir/FindAll error! (rc=2)\nNo such file or directory\n");
    SetLastError(ERROR_NONE_MAPPED);
    EXPECT_EQ(FormatError("Add"),
        "Add error! (rc=1332)\nNo mapping between account names and security IDs was done.\n");
    // Resets the code so later tests start from none.
    SetLastError(0);
}

} // namespace
} // namespace permix
