// CMyFileSecurity and the two procedures against a replaced xattr seam: the
// descriptor "on disk" is a buffer, and the calls can fail as ntfs-3g does.
#include "fixtures.h"

#include "permix/backup.h"
#include "permix/filesecurity.h"
#include "permix/lasterror.h"
#include "permix/ntfslayout.h"
#include "permix/output.h"
#include "permix/procedures.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace permix {
namespace {

using test::CapturedDescriptor;
using test::Describe;
using test::Entry;

// Daemon's SID, which the fixture maps to user id 1.
const char* const kDaemon = "S-1-5-21-11-22-33-1001";

// The state the fake calls work on.
struct FakeDisk {
    std::vector<std::uint8_t> stored;
    int growOnce = 0; // the next sized read finds the descriptor this much larger
    int getError = 0; // errno for every read
    int setError = 0; // errno for every write
    // Counts only the writes that succeeded.
    int writes = 0;
    bool ntfs3 = false; // only the kernel driver's attribute name is known
    // The attribute name of the last write attempt, recorded even when the write fails.
    std::string writtenName;
};
// The fakes are plain function pointers with no context, so they reach the fixture's disk through
// this pointer, which the constructor sets and the destructor clears.
FakeDisk* g_disk = nullptr;

// Works like getxattr: a zero size asks for the stored length, and a sized read copies the whole
// value or fails with EIO if the buffer is too small. In ntfs3 mode every other name is refused
// first with EOPNOTSUPP.
ssize_t FakeGet(const char*, const char* name, void* value, std::size_t size)
{
    if (g_disk->ntfs3 && std::strcmp(name, kNtfs3SecurityAttribute) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (g_disk->getError) {
        errno = g_disk->getError;
        return -1;
    }
    if (size == 0)
        return static_cast<ssize_t>(g_disk->stored.size());
    // Clearing growOnce lets the caller's next sized read succeed.
    if (g_disk->growOnce) {
        // Someone else wrote a longer descriptor meanwhile; ntfs-3g says EIO.
        g_disk->growOnce = 0;
        errno = EIO;
        return -1;
    }
    if (size < g_disk->stored.size()) {
        errno = EIO;
        return -1;
    }
    std::memcpy(value, g_disk->stored.data(), g_disk->stored.size());
    return static_cast<ssize_t>(g_disk->stored.size());
}

// Records the name first. It then either fails with setError, leaving stored and writes unchanged,
// or replaces stored with the written bytes.
int FakeSet(const char*, const char* name, const void* value, std::size_t size, int)
{
    g_disk->writtenName = name;
    if (g_disk->setError) {
        errno = g_disk->setError;
        return -1;
    }
    const auto* p = static_cast<const std::uint8_t*>(value);
    g_disk->stored.assign(p, p + size);
    ++g_disk->writes;
    return 0;
}

class permix_file_security_test : public ::testing::Test {
protected:
    // m_seam puts FakeGet and FakeSet in place for the fixture's lifetime, and the disk starts as
    // the captured folder descriptor with its six entries.
    permix_file_security_test()
        : m_accounts("ntfsbox", LocalAccounts {})
        , m_seam(XattrOps {&FakeGet, &FakeSet})
    {
        m_accounts.LoadUserMapping(std::string("1::") + kDaemon + "\n");
        m_disk.stored = CapturedDescriptor("folder");
        g_disk = &m_disk;
        m_param.m_strName = kDaemon; // SID text: no local user database needed
        m_param.m_nMask = layout::GENERIC_READ;
    }
    ~permix_file_security_test() override { g_disk = nullptr; }

    // Keeps the stored control, owner and group, and replaces only the DACL entries.
    void StoreEntries(const std::vector<std::string>& entries)
    {
        auto sd = *CSecurityDescriptor::Parse(m_disk.stored);
        sd.m_dacl->m_entries.clear();
        for (const auto& e : entries)
            sd.m_dacl->m_entries.push_back(Entry(e));
        m_disk.stored = sd.Build();
    }

    std::vector<std::string> StoredEntries() const
    {
        return Describe(*CSecurityDescriptor::Parse(m_disk.stored)->m_dacl);
    }

    // Runs ProcessFolder on "." and returns all it printed. Finish runs before fclose so buffered
    // lines reach the memory stream, and the buffer open_memstream allocated is freed here.
    std::string Folder(CRun* run = nullptr)
    {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        CMyFileSecurity security(m_accounts, run);
        CTextOutput lines(out, m_accounts, run && run->dryRun);
        ProcessFolder(security, m_param, ".", lines);
        lines.Finish();
        std::fclose(out);
        std::string result(text, size);
        std::free(text);
        return result;
    }

    CAccountDirectory m_accounts;
    ScopedXattrOps m_seam;
    FakeDisk m_disk;
    CMyParam m_param;
};

TEST_F(permix_file_security_test, folder_gets_files_entry_then_folders_entry_and_keeps_the_rest)
{
    const auto before = *CSecurityDescriptor::Parse(m_disk.stored);
    m_param.m_nInheritMask = layout::GENERIC_WRITE;
    EXPECT_EQ(Folder(), "[DIR] .\r\n");
    const auto after = CSecurityDescriptor::Parse(m_disk.stored);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->m_control, before.m_control);
    EXPECT_EQ(after->m_owner, before.m_owner);
    EXPECT_EQ(after->m_group, before.m_group);
    const auto entries = Describe(*after->m_dacl);
    // The six captured entries stay in front. The new ones follow: flags 09 with the inherit mask
    // GENERIC_WRITE, then flags 02 with GENERIC_READ.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[6], std::string("A:09:40000000:") + kDaemon);
    EXPECT_EQ(entries[7], std::string("A:02:80000000:") + kDaemon);
}

TEST_F(permix_file_security_test, a_descriptor_that_grew_between_size_and_read_is_read_again)
{
    m_disk.growOnce = 1;
    CMyFileSecurity security(m_accounts);
    // The first sized read fails as though the descriptor had grown, yet GetInfoDir still returns
    // 1 with all six entries.
    EXPECT_EQ(security.GetInfoDir("."), 1) << security.m_strError;
    EXPECT_EQ(security.m_dacl.m_entries.size(), 6u);
}

TEST_F(permix_file_security_test, read_and_write_failures_become_labelled_errors)
{
    m_disk.getError = EIO;
    // rc is the errno value followed by its message, so EIO gives 5.
    EXPECT_EQ(Folder(), "GetInfo error! (rc=5)\nInput/output error\n");
    m_disk.getError = 0;
    m_disk.setError = EINVAL;
    // The folder line is printed before the write fails, and the failed write is not counted.
    EXPECT_EQ(Folder(), "[DIR] .\r\nUpdate error! (rc=22)\nInvalid argument\n");
    EXPECT_EQ(m_disk.writes, 0);
}

TEST_F(permix_file_security_test, malformed_or_null_lists_are_never_written)
{
    // Thirty bytes leave the descriptor unparsable, which is reported as EINVAL, while a present
    // but null DACL is reported as ENODATA; neither case reaches a write.
    m_disk.stored.resize(30);
    EXPECT_EQ(Folder(), "GetInfo error! (rc=22)\nInvalid argument\n");
    auto sd = *CSecurityDescriptor::Parse(CapturedDescriptor("folder"));
    sd.m_dacl.reset(); // present but null: no list at all
    m_disk.stored = sd.Build();
    EXPECT_EQ(Folder(), "GetInfo error! (rc=61)\nNo data available\n");
    EXPECT_EQ(m_disk.writes, 0);
}

// Dropping an audit or callback entry while writing would lose an access rule.
TEST_F(permix_file_security_test, list_with_other_entry_kinds_is_left_unchanged)
{
    auto sd = *CSecurityDescriptor::Parse(m_disk.stored);
    CAce callback;
    callback.type = layout::ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
    callback.opaque = {layout::ACCESS_ALLOWED_CALLBACK_ACE_TYPE, 0, 16, 0, 1, 0, 0, 0,
        1, 1, 0, 0, 0, 0, 0, 1};
    sd.m_dacl->m_entries.push_back(callback);
    m_disk.stored = sd.Build();
    const auto before = m_disk.stored;
    // The callback entry makes the read fail with EOPNOTSUPP, and the stored bytes stay identical.
    EXPECT_EQ(Folder(), "GetInfo error! (rc=95)\nOperation not supported\n");
    EXPECT_EQ(m_disk.stored, before);
    EXPECT_EQ(m_disk.writes, 0);
}

TEST_F(permix_file_security_test, deny_entries_go_before_explicit_allows_and_inherited_stay_last)
{
    StoreEntries({"A:00:001f01ff:S-1-5-18", "A:10:001200a9:S-1-5-32-545", "A:00:80000000:S-1-1-0"});
    // An all-ones mask makes the two new daemon entries deny entries. They go before the explicit
    // allows, and the inherited A:10 entry stays last.
    m_param.m_nMask = 0xFFFFFFFF;
    EXPECT_EQ(Folder(), "[DIR] .\r\n");
    EXPECT_EQ(StoredEntries(),
        (std::vector<std::string> {std::string("D:09:ffffffff:") + kDaemon,
            std::string("D:02:ffffffff:") + kDaemon, "A:00:001f01ff:S-1-5-18",
            "A:00:80000000:S-1-1-0", "A:10:001200a9:S-1-5-32-545"}));
}

// An entry whose SID maps to no account never matches by name.
TEST_F(permix_file_security_test, unmapped_sids_do_not_match_and_empty_lists_get_entries)
{
    CMyFileSecurity security(m_accounts);
    StoreEntries({"A:00:001f01ff:S-1-5-21-9-9-9-9"});
    // FindAce matches the unmapped SID only by its text, not by the name daemon. Once the list is
    // emptied nothing matches, and processing then adds the usual two entries.
    ASSERT_EQ(security.GetInfoDir("."), 1);
    EXPECT_EQ(security.FindAce("daemon"), 0);
    EXPECT_EQ(security.FindAce("S-1-5-21-9-9-9-9"), 1);
    StoreEntries({});
    ASSERT_EQ(security.GetInfoDir("."), 1);
    EXPECT_EQ(security.FindAce(kDaemon), 0);
    security.CloseFile();
    EXPECT_EQ(Folder(), "[DIR] .\r\n");
    EXPECT_EQ(StoredEntries().size(), 2u);
}

TEST_F(permix_file_security_test, kernel_ntfs3_attribute_is_read_and_written_back)
{
    // In ntfs3 mode reads work only through the kernel attribute, and the write goes back under
    // that same name; otherwise the write uses kNtfsAclAttribute.
    m_disk.ntfs3 = true;
    EXPECT_EQ(Folder(), "[DIR] .\r\n");
    EXPECT_EQ(m_disk.writtenName, kNtfs3SecurityAttribute);
    m_disk.ntfs3 = false;
    EXPECT_EQ(Folder(), "[DIR] .\r\n");
    EXPECT_EQ(m_disk.writtenName, kNtfsAclAttribute);
}

TEST_F(permix_file_security_test, update_without_an_open_object_fails)
{
    CMyFileSecurity security(m_accounts);
    // Nothing has been read, so Update fails with EBADF, rc 9.
    EXPECT_EQ(security.Update(), 0);
    EXPECT_EQ(security.m_strError, "Update error! (rc=9)\nBad file descriptor\n");
}

// A dry run goes through every step but the write, and names the entries taken
// out and put in.
TEST_F(permix_file_security_test, dry_run_names_the_changes_and_writes_nothing)
{
    StoreEntries({std::string("A:00:40000000:") + kDaemon, "A:00:001f01ff:S-1-5-18"});
    const auto before = m_disk.stored;
    CRun run;
    run.dryRun = true;
    const std::string sid = kDaemon;
    // The removed entry is printed with "-" and each added one with "+". Flags 09 print as
    // (OI)(IO) and 02 as (CI).
    EXPECT_EQ(Folder(&run),
        "[DIR] .\r\n"
        "  - allow  "
            + sid +
            "  GW  0x40000000\n"
            "  + allow  "
            + sid +
            "  GR  0x80000000  (OI)(IO)\n"
            "  + allow  "
            + sid + "  GR  0x80000000  (CI)\n");
    EXPECT_EQ(m_disk.stored, before);
    EXPECT_EQ(m_disk.writes, 0);
    // Nothing is written, yet the run's exit code is EXIT_HANDLED.
    EXPECT_EQ(run.ExitCode(), EXIT_HANDLED);
}

// No record in the backup, no write: the object stays as it was and the run stops.
TEST_F(permix_file_security_test, backup_that_takes_no_record_stops_before_the_write)
{
    CBackup backup; // never created: every record fails
    CRun run;
    run.backup = &backup;
    // Recording fails with EBADF before any write, so the run is marked stopped and exits with
    // EXIT_OBJECT_FAILED.
    EXPECT_EQ(Folder(&run), "[DIR] .\r\nBackup() error! (rc=9)\nBad file descriptor\n");
    EXPECT_EQ(m_disk.writes, 0);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.ExitCode(), EXIT_OBJECT_FAILED);
}

} // namespace
} // namespace permix
