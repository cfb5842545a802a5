/*
 * Checks the parsing and building of NTFS security descriptors and the text form of SIDs, using
 * descriptors captured from ntfs-3g. CSecurityDescriptor::Parse splits bytes into a control word,
 * an owner, a group, a SACL and a CDacl of CAce entries, and Build turns these back into bytes, so
 * most tests parse, change or rebuild, and then parse again. Corrupted copies of the captured file
 * descriptor must each be refused with a reason. CDacl::Canonicalize must order entries by rank
 * and keep ties stable, and every accepted SID text must survive a trip through its binary form.
 */
#include "fixtures.h"

#include "permix/ntfslayout.h"
#include "permix/securitydescriptor.h"
#include "permix/sid.h"
#include "support/casename.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>

namespace permix {
namespace {

using test::CapturedDescriptor;
using test::Describe;
using test::Entry;

// ntfs-3g lays files and folders out as header, DACL, owner, group, with nothing
// between: building what was parsed must give the very same bytes back.
TEST(permix_descriptor_test, captured_file_and_folder_round_trip_byte_for_byte)
{
    // SCOPED_TRACE tags each failure inside the loop with the capture's name, because both passes
    // share one set of assertions.
    for (const char* name : {"file", "folder"}) {
        SCOPED_TRACE(name);
        const auto bytes = CapturedDescriptor(name);
        const auto sd = CSecurityDescriptor::Parse(bytes);
        ASSERT_TRUE(sd);
        EXPECT_EQ(sd->Build(), bytes);
    }
}

// The volume root's DACL declares 4096 bytes for far fewer entries; rebuilding
// drops the slack and keeps every part.
TEST(permix_descriptor_test, captured_root_rebuilds_without_slack)
{
    const auto bytes = CapturedDescriptor("root");
    const auto sd = CSecurityDescriptor::Parse(bytes);
    ASSERT_TRUE(sd);
    const auto rebuilt = sd->Build();
    // Build writes only the bytes the entries need, not the declared list size, so the result must
    // be shorter; the parts are then compared instead of the bytes.
    EXPECT_LT(rebuilt.size(), bytes.size());
    const auto again = CSecurityDescriptor::Parse(rebuilt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_dacl, sd->m_dacl);
    EXPECT_EQ(again->m_owner, sd->m_owner);
    EXPECT_EQ(again->m_group, sd->m_group);
    EXPECT_EQ(again->m_control, sd->m_control);
}

TEST(permix_descriptor_test, captured_folder_decodes_fields)
{
    const auto sd = CSecurityDescriptor::Parse(CapturedDescriptor("folder"));
    ASSERT_TRUE(sd && sd->m_dacl && sd->m_owner && sd->m_group);
    EXPECT_EQ(sd->m_control, 0x9004); // self-relative, DACL protected, DACL present
    EXPECT_EQ(sd->m_owner->ToText(), "S-1-5-32-544");
    EXPECT_EQ(sd->m_dacl->m_revision, 2);
    ASSERT_EQ(sd->m_dacl->m_entries.size(), 6u);
    // ntfs-3g's deny entry that keeps Everyone from writing inherited files' data.
    EXPECT_EQ(Describe(sd->m_dacl->m_entries[0]), "D:09:00000020:S-1-1-0");
    // The captured folder carries no audit list, so m_sacl must come out empty.
    EXPECT_TRUE(sd->m_sacl.empty());
}

// Offsets into a copy of the captured file descriptor (header, DACL at 0x14 of
// 0x78 bytes, owner at 0x8c, group at 0x9c).
struct Corruption {
    const char* what;
    // The corrupting bytes are written from here on; bytes.at throws if a write runs past the end
    // of the copy.
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    // A nonzero value cuts the copy to that length before any bytes are written; zero keeps its
    // full length.
    std::size_t truncateTo = 0;
};

// Names the case in test listings.
void PrintTo(const Corruption& c, std::ostream* os)
{
    *os << c.what;
}

class permix_malformed_descriptor_test : public ::testing::TestWithParam<Corruption> { };

TEST_P(permix_malformed_descriptor_test, is_refused)
{
    auto bytes = CapturedDescriptor("file");
    const Corruption& c = GetParam();
    // The copy is cut before it is overwritten, and the cases that cut it write no bytes.
    if (c.truncateTo)
        bytes.resize(c.truncateTo);
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
        bytes.at(c.offset + i) = c.bytes[i];
    std::string why;
    EXPECT_FALSE(CSecurityDescriptor::Parse(bytes, &why)) << c.what;
    // A refusal must come with a reason in why, not only a false result.
    EXPECT_FALSE(why.empty());
}

// From the layout above: 19 bytes is one short of the 0x14-byte header. Offset 3 is the control
// word's high byte, so 0x10 turns 0x9004 into 0x1004, which lacks the self-relative flag. Offset
// 16 holds the DACL offset, and 8 points inside the header. 0x16 is the list size, 0x18 its entry
// count, 0x1E the first entry's size and 0x25 the first SID's sub-authority count. 0x77 is 0x78
// less one, and a cut at 0x40 ends inside the DACL, which runs to 0x8C.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_malformed_descriptor_test,
    ::testing::Values(Corruption {"shorter than the header", 0, {}, 19},
        Corruption {"revision 2", 0, {2}},
        Corruption {"absolute form", 3, {0x10}},
        Corruption {"owner offset past the end", 4, {0xFF, 0x00}},
        Corruption {"DACL offset inside the header", 16, {0x08}},
        Corruption {"list size past the end", 0x16, {0xFC, 0x00}},
        Corruption {"list size not a multiple of 4", 0x16, {0x77}},
        Corruption {"entry count beyond the list", 0x18, {0x40}},
        Corruption {"entry size not a multiple of 4", 0x1E, {0x17}},
        Corruption {"entry size past its list", 0x1E, {0xF8}},
        Corruption {"SID of 16 sub-authorities", 0x25, {16}},
        Corruption {"SID revision 0", 0x8c, {0}},
        Corruption {"DACL cut off", 0, {}, 0x40}),
    testing_support::CaseName());

struct OrderCase {
    const char* what;
    std::vector<std::string> entries;
    std::vector<std::string> expected;
};

// Names the case in test listings.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.what;
}

class permix_canonical_order_test : public ::testing::TestWithParam<OrderCase> { };

TEST_P(permix_canonical_order_test, sorts_by_rank_and_keeps_equal_ranks_in_order)
{
    // Entry builds each entry from its text, Canonicalize orders the list in place, and Describe
    // turns it back into text for the comparison.
    CDacl dacl;
    for (const std::string& e : GetParam().entries)
        dacl.m_entries.push_back(Entry(e));
    dacl.Canonicalize();
    EXPECT_EQ(Describe(dacl), GetParam().expected);
}

// The cases show explicit deny entries first, then explicit allows, then inherited (flag 0x10)
// entries with deny before allow. Plain entries come before object entries of the same kind. Equal
// ranks keep their input order, as the two daemon-less deny entries in the first case show.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_canonical_order_test,
    ::testing::Values(
        OrderCase {"a new deny entry goes before every explicit allow",
            {"A:00:001f01ff:S-1-5-18", "A:00:80000000:S-1-1-0", "A:10:001200a9:S-1-5-32-545",
                "D:09:ffffffff:S-1-5-21-1-2-3-1001", "D:02:ffffffff:S-1-5-21-1-2-3-1001"},
            {"D:09:ffffffff:S-1-5-21-1-2-3-1001", "D:02:ffffffff:S-1-5-21-1-2-3-1001",
                "A:00:001f01ff:S-1-5-18", "A:00:80000000:S-1-1-0", "A:10:001200a9:S-1-5-32-545"}},
        OrderCase {"inherited entries last, deny first among them",
            {"A:10:00000001:S-1-1-0", "D:10:00000002:S-1-1-0", "A:00:00000003:S-1-1-0"},
            {"A:00:00000003:S-1-1-0", "D:10:00000002:S-1-1-0", "A:10:00000001:S-1-1-0"}},
        OrderCase {"plain before object entries of the same kind",
            {"OA:00:00000001:S-1-1-0", "OD:00:00000002:S-1-1-0", "A:00:00000003:S-1-1-0",
                "D:00:00000004:S-1-1-0"},
            {"D:00:00000004:S-1-1-0", "OD:00:00000002:S-1-1-0", "A:00:00000003:S-1-1-0",
                "OA:00:00000001:S-1-1-0"}},
        OrderCase {"an ordered list stays as it is",
            {"D:00:00000001:S-1-1-0", "A:09:00000002:S-1-5-18", "A:02:00000003:S-1-5-18"},
            {"D:00:00000001:S-1-1-0", "A:09:00000002:S-1-5-18", "A:02:00000003:S-1-5-18"}}),
    testing_support::CaseName());

TEST(permix_descriptor_test, object_entries_round_trip_with_their_guids)
{
    auto sd = *CSecurityDescriptor::Parse(CapturedDescriptor("file"));
    CAce object = Entry("OA:02:00000100:S-1-5-11");
    // objectData is a 4-byte flags field followed by two 16-byte GUIDs, 36 bytes in all, and the
    // 0xAB fill gives the GUID bytes a value that a lost or shifted GUID would not keep.
    object.objectData = std::vector<std::uint8_t>(4 + 32, 0xAB);
    object.objectData[0] = 0x03; // both GUIDs present
    object.objectData[1] = object.objectData[2] = object.objectData[3] = 0;
    // The list revision is raised together with the object entry, and the reparsed list must match
    // in revision as well as in its entries.
    sd.m_dacl->m_revision = layout::ACL_REVISION_DS;
    sd.m_dacl->m_entries.push_back(object);
    const auto again = CSecurityDescriptor::Parse(sd.Build());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_dacl, sd.m_dacl);
}

TEST(permix_descriptor_test, list_too_large_for_its_size_field_is_not_built)
{
    auto sd = *CSecurityDescriptor::Parse(CapturedDescriptor("file"));
    // Each entry is 8 bytes of header and mask plus a 28-byte SID with five sub-authorities, 36
    // bytes in all. 3000 of them make 108000 bytes, more than a 16-bit list size can hold, so
    // Build must return an empty vector.
    for (int i = 0; i < 3000; ++i)
        sd.m_dacl->m_entries.push_back(Entry("A:00:00000001:S-1-5-21-1-2-3-1001"));
    EXPECT_TRUE(sd.Build().empty());
}

struct SidCase {
    const char* text;
    const char* canonical; // nullptr: refused
};

// Names the case in test listings.
void PrintTo(const SidCase& c, std::ostream* os)
{
    *os << c.text;
}

class permix_sid_text_test : public ::testing::TestWithParam<SidCase> { };

TEST_P(permix_sid_text_test, parses_and_formats)
{
    const auto sid = CSid::FromText(GetParam().text);
    if (!GetParam().canonical) {
        EXPECT_FALSE(sid) << GetParam().text;
        return;
    }
    ASSERT_TRUE(sid) << GetParam().text;
    EXPECT_EQ(sid->ToText(), GetParam().canonical);
    // An accepted SID must come back equal after ToBinary and FromBinary.
    EXPECT_EQ(CSid::FromBinary(sid->ToBinary()), sid);
}

// Lowercase s is accepted, and a hex authority is normalized to 12 hex digits. 4294967295 is kept,
// but 4294967296 no longer fits 32 bits and is refused. Fifteen sub-authorities pass and sixteen
// are refused, as are revision 2, empty, doubled or non-numeric parts and a missing authority.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_sid_text_test,
    ::testing::Values(SidCase {"S-1-1-0", "S-1-1-0"}, SidCase {"s-1-5-32-544", "S-1-5-32-544"},
        SidCase {"S-1-5", "S-1-5"},
        SidCase {"S-1-5-21-3141592653-589793238-462643383-1001",
            "S-1-5-21-3141592653-589793238-462643383-1001"},
        SidCase {"S-1-0x0000FFFFFFFFFF-1", "S-1-0x00FFFFFFFFFF-1"},
        SidCase {"S-1-5-4294967295", "S-1-5-4294967295"}, SidCase {"S-1-5-4294967296", nullptr},
        SidCase {"S-2-5-18", nullptr}, SidCase {"S-1-5-", nullptr}, SidCase {"S-1--5", nullptr},
        SidCase {"S-1-5-x", nullptr}, SidCase {"daemon", nullptr}, SidCase {"S-1", nullptr},
        SidCase {"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15", "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15"},
        SidCase {"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", nullptr}),
    // Each hyphen an underscore, so that "S-1-5-" and "S-1--5" keep names of their own.
    [](const ::testing::TestParamInfo<SidCase>& info) {
        std::string name = info.param.text;
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace permix
