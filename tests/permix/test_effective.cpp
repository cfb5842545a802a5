// What an account may do: the access list evaluated in its order, and the reasons
// given for each right. The table holds the lists an administrator meets.
#include "fixtures.h"

#include "permix/effective.h"
#include "permix/ntfslayout.h"
#include "support/casename.h"

#include <gtest/gtest.h>
#include <ostream>

namespace permix {
namespace {

using test::Entry;

// Daemon's SID, which the mapping in Directory ties to local user daemon.
const std::string kDaemon = "S-1-5-21-11-22-33-1001";
// Daemon's group SID, which the mapping ties to the group daemon.
const std::string kDaemonGroup = "S-1-5-21-11-22-33-1101";
// A SID the mapping leaves out, so it gets no local group.
const std::string kUnmapped = "S-1-5-21-9-9-9-9";

// "daemon" is user 1 in group 1, both mapped.
CAccountDirectory Directory()
{
    // Each lookup knows only the name daemon and the id 1. groupId and groupName reuse the user
    // lambdas, so the group daemon is id 1 too, and groupsOfUser puts daemon in it.
    LocalAccounts local;
    local.userId = [](const std::string& name) -> std::optional<std::uint32_t> {
        return name == "daemon" ? std::optional<std::uint32_t>(1) : std::nullopt;
    };
    local.groupId = local.userId;
    local.userName = [](std::uint32_t id) -> std::optional<std::string> {
        return id == 1 ? std::optional<std::string>("daemon") : std::nullopt;
    };
    local.groupName = local.userName;
    local.groupsOfUser = [](const std::string& name) {
        return name == "daemon" ? std::vector<std::uint32_t> {1} : std::vector<std::uint32_t> {};
    };
    CAccountDirectory accounts("ntfsbox", local);
    // The first line maps kDaemon to user daemon, and the second maps kDaemonGroup to group
    // daemon.
    accounts.LoadUserMapping("daemon::" + kDaemon + "\n:daemon:" + kDaemonGroup + "\n");
    return accounts;
}

// "allowed:RW:1,2+owner": the kind, the rights and the entries from 1.
std::string Describe(const CAccessReason& reason)
{
    // kKinds is indexed by reason.kind, so its order must follow that enumeration; entry indices
    // print from 1.
    static const char* const kKinds[] = {"allowed", "denied", "not allowed", "no effect", "no DACL"};
    std::string text = std::string(kKinds[static_cast<int>(reason.kind)]) + ":" + reason.rights + ":";
    for (std::size_t i = 0; i < reason.entries.size(); ++i)
        text += (i ? "," : "") + std::to_string(reason.entries[i] + 1);
    return text + (reason.owner ? "+owner" : "");
}

struct AccessCase {
    const char* name;
    std::vector<std::string> entries; // "<kind>:<flags>:<mask>:<SID>"; "D" as SID is daemon
    bool noDacl;
    // Makes daemon the owner instead of S-1-5-32-544.
    bool daemonOwns;
    // These masks are what EvaluateAccess must return. rights is MaskLetters of effective, and
    // because lists each reason as Describe prints it.
    std::uint32_t allowed, denied, effective;
    const char* rights;
    std::vector<std::string> because;
};

void PrintTo(const AccessCase& c, std::ostream* os)
{
    *os << c.name;
}

class permix_effective_access_test : public ::testing::TestWithParam<AccessCase> { };

TEST_P(permix_effective_access_test, evaluates_the_list_in_its_order)
{
    const AccessCase& c = GetParam();
    CSecurityDescriptor sd;
    // The DACL-present flag is set even for noDacl, where m_dacl stays empty; that case must grant
    // everything with the reason "no DACL".
    sd.m_control = layout::SE_SELF_RELATIVE | layout::SE_DACL_PRESENT;
    sd.m_owner = *CSid::FromText(c.daemonOwns ? kDaemon : "S-1-5-32-544");
    if (!c.noDacl) {
        sd.m_dacl = CDacl();
        for (std::string e : c.entries) {
            // A trailing ":D" gives way to daemon's SID and keeps its colon, so "A:00:80000000:D"
            // becomes "A:00:80000000:" followed by kDaemon.
            if (e.size() > 2 && e.compare(e.size() - 2, 2, ":D") == 0)
                e = e.substr(0, e.size() - 1) + kDaemon;
            sd.m_dacl->m_entries.push_back(Entry(e));
        }
    }
    const CAccountDirectory accounts = Directory();
    // EvaluateAccess receives daemon together with the SIDs it acts with, as
    // account_acts_with_its_groups lists them.
    const CEffectiveAccess access = EvaluateAccess(sd, AccountSids(accounts, *CSid::FromText(kDaemon)));
    EXPECT_EQ(access.allowed, c.allowed) << std::hex << access.allowed;
    EXPECT_EQ(access.denied, c.denied) << std::hex << access.denied;
    EXPECT_EQ(access.effective, c.effective) << std::hex << access.effective;
    EXPECT_EQ(MaskLetters(access.effective), c.rights);
    std::vector<std::string> because;
    for (const CAccessReason& reason : access.because)
        because.push_back(Describe(reason));
    EXPECT_EQ(because, c.because);
}

// In deny_first the deny takes 0x116 from the allowed 0x12019f, leaving 0x120089, or R. In
// deny_after_allow the allow has already granted 0x12019f, so the later deny is reported as no
// effect. In deny_generic_write_takes_reading_too, 0x120089 less 0x120116 leaves 0x89, which
// spells no letter. Owning adds 0x40000 (P) to 0x120089 unless an S-1-3-4 entry is present.
INSTANTIATE_TEST_SUITE_P(permix, permix_effective_access_test,
    ::testing::Values(
        AccessCase {"allow_only", {"A:00:80000000:D"}, false, false, 0x120089, 0, 0x120089, "R",
            {"allowed:R:1", "not allowed:WXDPO:"}},
        AccessCase {"deny_first", {"D:00:00000116:D", "A:00:c0000000:S-1-1-0"}, false, false, 0x12019f, 0x116,
            0x120089, "R", {"allowed:R:2", "denied:W:1", "not allowed:XDPO:"}},
        // Not canonical: the deny entry comes too late to take anything away.
        AccessCase {"deny_after_allow", {"A:00:c0000000:D", "D:00:00000116:D"}, false, false, 0x12019f, 0x116,
            0x12019f, "RW", {"allowed:RW:1", "not allowed:XDPO:", "no effect::2"}},
        // Generic write stands for READ_CONTROL and SYNCHRONIZE too: denying it first
        // takes reading away with it.
        AccessCase {"deny_generic_write_takes_reading_too", {"D:00:40000000:D", "A:00:80000000:D"}, false, false,
            0x120089, 0x120116, 0x89, "", {"denied:RWX:1", "not allowed:DPO:"}},
        AccessCase {"everyone", {"A:00:001200a9:S-1-1-0"}, false, false, 0x1200a9, 0, 0x1200a9, "RX",
            {"allowed:RX:1", "not allowed:WDPO:"}},
        AccessCase {"authenticated_users", {"A:00:00010000:S-1-5-11"}, false, false, 0x10000, 0, 0x10000, "D",
            {"not allowed:RWXPO:", "allowed:D:1"}},
        AccessCase {"group_through_the_user_mapping", {"A:00:001f01ff:S-1-5-21-11-22-33-1101"}, false, false,
            0x1f01ff, 0, 0x1f01ff, "RWXDPOA", {"allowed:RWXDPO:1"}},
        AccessCase {"unmapped_sid", {"A:00:001f01ff:S-1-5-21-9-9-9-9"}, false, false, 0, 0, 0, "",
            {"not allowed:RWXDPO:"}},
        // Flags 9 reach only the files inside; flags 2 apply to the folder itself.
        AccessCase {"inherit_only_entries_do_not_count", {"A:09:001f01ff:D", "A:02:80000000:D"}, false, false,
            0x120089, 0, 0x120089, "R", {"allowed:R:2", "not allowed:WXDPO:"}},
        AccessCase {"object_entry_without_object_type", {"OA:00:80000000:D"}, false, false, 0x120089, 0, 0x120089,
            "R", {"allowed:R:1", "not allowed:WXDPO:"}},
        AccessCase {"owner_reads_and_changes_the_list", {"A:00:80000000:S-1-1-0"}, false, true, 0x120089, 0,
            0x160089, "RP", {"allowed:R:1+owner", "not allowed:WXDO:", "allowed:P:+owner"}},
        AccessCase {"owner_rights_entry_replaces_the_owners_rights", {"A:00:80000000:S-1-3-4"}, false, true,
            0x120089, 0, 0x120089, "R", {"allowed:R:1", "not allowed:WXDPO:"}},
        AccessCase {"empty_list", {}, false, false, 0, 0, 0, "", {"not allowed:RWXDPO:"}},
        AccessCase {"no_dacl", {}, true, false, 0x1f01ff, 0, 0x1f01ff, "RWXDPOA", {"no DACL:RWXDPOA:"}}),
    testing_support::CaseName());

TEST(permix_effective_test, mask_letters)
{
    // An all-ones mask must print as N alone, while 0x80000000 expands to R and 0x10000000 to
    // every letter. A bit that completes no letter, such as 0x00000001, prints nothing.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, ""},
        {0xFFFFFFFF, "N"},
        {0x80000000, "R"},
        {0x10000000, "RWXDPOA"},
        {0x001F01FF, "RWXDPOA"},
        {0x001200A9, "RX"},
        {0x000D0000, "DPO"},
        {0x00000001, ""},
        // Every letter but A: the right to delete children is in none of them.
        {0xE00D0000, "RWXDPO"},
    };
    for (const auto& [mask, letters] : cases)
        EXPECT_EQ(MaskLetters(mask), letters) << std::hex << mask;
}

TEST(permix_effective_test, account_acts_with_its_groups)
{
    const CAccountDirectory accounts = Directory();
    // Lists, in order, the SIDs AccountSids gives for one SID.
    auto texts = [&](const std::string& sid) {
        std::vector<std::string> out;
        for (const CSid& s : AccountSids(accounts, *CSid::FromText(sid)))
            out.push_back(s.ToText());
        return out;
    };
    // A mapped user gets itself, S-1-1-0, S-1-5-11 and its mapped group, and an unmapped account
    // SID gets the same without a group. S-1-1-0 or S-1-5-7 given as the account get only
    // themselves.
    EXPECT_EQ(texts(kDaemon), (std::vector<std::string> {kDaemon, "S-1-1-0", "S-1-5-11", kDaemonGroup}));
    EXPECT_EQ(texts(kUnmapped), (std::vector<std::string> {kUnmapped, "S-1-1-0", "S-1-5-11"}));
    EXPECT_EQ(texts("S-1-1-0"), std::vector<std::string> {"S-1-1-0"});
    EXPECT_EQ(texts("S-1-5-7"), std::vector<std::string> {"S-1-5-7"});
}

} // namespace
} // namespace permix
