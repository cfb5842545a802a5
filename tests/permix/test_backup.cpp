// The text forms people read (SDDL, icacls' rights) and the backup file that a
// restore reads back.
#include "fixtures.h"

#include "permix/backup.h"
#include "permix/sddl.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace permix {
namespace {

using test::CapturedDescriptor;

TEST(permix_text_forms_test, rights_in_icacls_notation)
{
    // Named combinations print as one letter group, generic rights comma-separated, leftover bits
    // in hex, and a zero mask as "0".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x001F01FF, "F"},
        {0x001301BF, "M"},
        {0x001200A9, "RX"},
        {0x00120089, "R"},
        {0x00100116, "W"},
        {0xFFFFFFFF, "N"},
        {0x80000000, "GR"},
        {0xA0000000, "GR,GE"},
        {0x000D0000, "DE,WDAC,WO"},
        {0x00000021, "RD,X"},
        {0x00800000, "0x800000"},
        {0x40800000, "GW,0x800000"},
        {0, "0"},
    };
    for (const auto& [mask, text] : cases)
        EXPECT_EQ(RightsText(mask), text) << std::hex << mask;
    // Each inheritance flag prints in parentheses in a fixed order; no flags print nothing.
    EXPECT_EQ(InheritanceText(0x1B), "(I)(OI)(CI)(IO)");
    EXPECT_EQ(InheritanceText(0x04), "(NP)");
    EXPECT_EQ(InheritanceText(0), "");
}

TEST(permix_text_forms_test, sddl_of_descriptors)
{
    // The captured descriptor must parse, since the optional is dereferenced directly.
    auto sd = *CSecurityDescriptor::Parse(CapturedDescriptor("file"));
    const std::string file = ToSddl(sd);
    // rfind at 0 is a prefix test: the SDDL must start with the owner.
    EXPECT_EQ(file.rfind("O:", 0), 0u) << file;
    EXPECT_NE(file.find("D:"), std::string::npos) << file;

    sd.m_control |= 0x1000 | 0x0400; // protected, auto-inherited
    // Entries cover deny and allow, inheritance flags, generic and named rights, a mask with no
    // name and an object entry.
    sd.m_dacl->m_entries = {test::Entry("D:09:ffffffff:S-1-5-21-1-2-3-1001"), test::Entry("A:13:001f01ff:S-1-5-18"),
        test::Entry("A:00:a0000000:S-1-5-32-545"), test::Entry("A:00:001200a9:S-1-1-0"),
        test::Entry("OA:00:00000100:S-1-5-11")};
    const std::string text = ToSddl(sd);
    // Well-known SIDs appear as SDDL aliases (SY, BU, WD, AU) while the domain SID stays numeric,
    // and masks without a named form print in hex.
    EXPECT_NE(text.find("D:PAI(D;OIIO;0xffffffff;;;S-1-5-21-1-2-3-1001)(A;OICIID;FA;;;SY)(A;;GRGX;;;BU)"
                        "(A;;FX;;;WD)(OA;;0x100;;;AU)"),
        std::string::npos)
        << text;
    // With no DACL at all the text says NO_ACCESS_CONTROL rather than an empty D: section.
    sd.m_dacl.reset();
    EXPECT_NE(ToSddl(sd).find("D:NO_ACCESS_CONTROL"), std::string::npos);
}

// What a backup line holds comes back whole, whatever the path's characters.
TEST(permix_backup_file_test, lines_read_back_exactly)
{
    // The pid in the name keeps concurrent runs apart.
    const std::string folder = std::filesystem::temp_directory_path() / ("permix-backup-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    // Paths hold a tab, a newline, backslashes before escape-like text, control bytes and UTF-8,
    // all of which the line format must carry unchanged.
    const std::vector<std::string> paths {"/mnt/win/plain.txt", "/mnt/win/tab\there", "/mnt/win/two\nlines",
        "/mnt/win/back\\slash\\x41", "/mnt/win/\x01\x7f\r", "/mnt/win/caff\xc3\xa8"};
    const auto bytes = CapturedDescriptor("folder");
    {
        std::ofstream out(folder + ".txt");
        // A comment and a blank line before the records check that ReadBackup skips them.
        out << "# comment\n\n";
        for (const auto& path : paths)
            out << BackupLine(path, bytes);
    }
    std::string why;
    const auto records = ReadBackup(folder + ".txt", why);
    ASSERT_TRUE(records) << why;
    ASSERT_EQ(records->size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ((*records)[i].path, paths[i]);
        EXPECT_EQ((*records)[i].bytes, bytes);
    }
    // A tab in the path is written as backslash-t, and a real tab separates the path from the
    // descriptor's SDDL form.
    EXPECT_EQ(BackupLine("/a\tb", bytes).rfind("/a\\tb\tO:", 0), 0u);
    std::filesystem::remove(folder + ".txt");
}

// A backup is made under the state folder, named by the time; two in the same
// second get different names; one without records leaves nothing behind.
TEST(permix_backup_file_test, create_record_and_finish)
{
    // Two extra levels under the temp folder check that Create makes missing parents.
    const std::string folder = std::filesystem::temp_directory_path()
        / ("permix-state-" + std::to_string(getpid())) / "deep" / "permix";
    const auto bytes = CapturedDescriptor("file");
    CBackup first;
    ASSERT_TRUE(first.Create(folder, "permix R daemon x")) << first.Path();
    CBackup second;
    ASSERT_TRUE(second.Create(folder, "permix R daemon y"));
    EXPECT_NE(first.Path(), second.Path());
    // The state folder must be open to its owner only.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    ASSERT_TRUE(first.Record("rel/a.txt", bytes));
    ASSERT_TRUE(first.Finish());
    // second holds no records, so finishing it removes its file.
    ASSERT_TRUE(second.Finish());
    EXPECT_TRUE(std::filesystem::exists(first.Path()));
    EXPECT_FALSE(std::filesystem::exists(second.Path()));
    std::string why;
    const auto records = ReadBackup(first.Path(), why);
    ASSERT_TRUE(records) << why;
    ASSERT_EQ(records->size(), 1u);
    // A relative path is stored made absolute against the current directory.
    EXPECT_EQ((*records)[0].path, std::filesystem::current_path().string() + "/rel/a.txt");
    EXPECT_EQ((*records)[0].bytes, bytes);
    // Two levels up is the pid-named folder, so the whole tree goes.
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path().parent_path());
}

} // namespace
} // namespace permix
