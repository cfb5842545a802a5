// The walk over a real folder tree whose descriptors a fake seam keeps (so the
// folder need not be NTFS): where an interrupted run stops, and which objects it
// passes over as visited.
#include "fixtures.h"

#include "permix/backup.h"
#include "permix/ntfslayout.h"
#include "permix/output.h"
#include "permix/scan.h"
#include "permix/xattrio.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace permix {
namespace {

using test::CapturedDescriptor;

// LoadUserMapping in the fixture maps uid 1 to this SID, and the parameter names it as the
// account.
const char* const kDaemon = "S-1-5-21-11-22-33-1001";

// Descriptors by the real path of the object; an object never written has the
// descriptor of a fresh file.
struct FakeVolume {
    // Keyed by the path readlink resolves. Any path never written reads as the fresh file's bytes,
    // so an untouched object always looks new.
    std::map<std::string, std::vector<std::uint8_t>> stored;
    std::vector<std::uint8_t> fresh = CapturedDescriptor("file");
    // writes counts every FakeSet. Because it starts counting at 1, an interruptAfter of -1 never
    // matches.
    int writes = 0;
    int interruptAfter = -1; // raise the interrupt with this write
    std::atomic<bool> interrupt {false};
};
// The seam takes plain function pointers with no context, so the fixture sets this global in its
// constructor and clears it in its destructor.
FakeVolume* g_volume = nullptr;

// The seam is handed "/proc/self/fd/<n>".
std::string RealPath(const char* path)
{
    char target[PATH_MAX];
    // readlink adds no terminating NUL, so only the first n bytes are used; if the path is not a
    // link, it is used as it stands.
    const ssize_t n = readlink(path, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string(path);
}

ssize_t FakeGet(const char* path, const char*, void* value, std::size_t size)
{
    const auto found = g_volume->stored.find(RealPath(path));
    const std::vector<std::uint8_t>& bytes = found == g_volume->stored.end() ? g_volume->fresh : found->second;
    // A size of zero asks for the length, as getxattr does; a buffer that is too small fails with
    // ERANGE and copies nothing.
    if (size == 0)
        return static_cast<ssize_t>(bytes.size());
    if (size < bytes.size()) {
        errno = ERANGE;
        return -1;
    }
    std::memcpy(value, bytes.data(), bytes.size());
    return static_cast<ssize_t>(bytes.size());
}

int FakeSet(const char* path, const char*, const void* value, std::size_t size, int)
{
    const auto* p = static_cast<const std::uint8_t*>(value);
    g_volume->stored[RealPath(path)].assign(p, p + size);
    // The interrupt is raised only after the bytes are stored, so the object that triggers it
    // counts as finished.
    if (++g_volume->writes == g_volume->interruptAfter)
        g_volume->interrupt.store(true);
    return 0;
}

class permix_scan_test : public ::testing::Test {
protected:
    permix_scan_test()
        : m_accounts("ntfsbox", LocalAccounts {})
        , m_seam(XattrOps {&FakeGet, &FakeSet})
    {
        g_volume = &m_volume;
        // mkdtemp fills in the X's in place; m_dir copies the result before templ goes out of
        // scope.
        char templ[] = "/tmp/permix-scan-XXXXXX";
        m_dir = mkdtemp(templ);
        m_accounts.LoadUserMapping(std::string("1::") + kDaemon + "\n");
        m_param.m_strName = kDaemon;
        m_param.m_nMask = layout::GENERIC_READ;
        m_param.m_bSubdirs = 1;
    }
    ~permix_scan_test() override
    {
        g_volume = nullptr;
        std::filesystem::remove_all(m_dir);
    }

    void MakeFile(const std::string& rel)
    {
        const std::filesystem::path path = m_dir + "/" + rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string()) << "x";
    }

    // The run's lines.
    std::string Scan(const std::string& pattern, CRun& run)
    {
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        {
            CTextOutput text(out, m_accounts, false);
            // The pattern is taken under m_dir; CTextOutput is finished and destroyed in its block
            // before fclose reads the buffer.
            scandir(m_param, m_accounts, m_dir + "/" + pattern, run, text);
            text.Finish();
        }
        std::fclose(out);
        std::string lines(buffer, size);
        std::free(buffer);
        return lines;
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }

    FakeVolume m_volume;
    CAccountDirectory m_accounts;
    ScopedXattrOps m_seam;
    std::string m_dir;
    CMyParam m_param;
};

// The object being changed when the interrupt comes is finished, and nothing after
// it is touched: the backup holds exactly the objects written.
TEST_F(permix_scan_test, interrupted_run_stops_between_objects_with_every_write_recorded)
{
    for (int i = 0; i < 6; ++i)
        MakeFile("tree/f" + std::to_string(i) + ".txt");
    for (int i = 0; i < 6; ++i)
        MakeFile("tree/sub/g" + std::to_string(i) + ".txt");
    CBackup backup;
    ASSERT_TRUE(backup.Create(m_dir + "/state", "permix -s R daemon tree/*"));
    CRun run;
    run.backup = &backup;
    run.interrupt = &m_volume.interrupt;
    // The third write raises the interrupt, so three objects are stored, three lines printed and
    // three records backed up. Each record equals the fresh bytes, because nothing had been
    // written before.
    m_volume.interruptAfter = 3;
    const std::vector<std::string> lines = Lines(Scan("tree/*", run));
    EXPECT_TRUE(run.Interrupted());
    EXPECT_TRUE(run.Stopping());
    EXPECT_EQ(run.ExitCode(), EXIT_HANDLED);
    ASSERT_TRUE(backup.Finish());

    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(m_volume.stored.size(), 3u);
    std::string why;
    const auto records = ReadBackup(backup.Path(), why);
    ASSERT_TRUE(records) << why;
    std::set<std::string> recorded;
    for (const BackupRecord& record : *records) {
        recorded.insert(record.path);
        EXPECT_EQ(record.bytes, m_volume.fresh) << record.path;
    }
    std::set<std::string> written;
    for (const auto& [path, bytes] : m_volume.stored)
        written.insert(path);
    std::set<std::string> printed;
    for (const std::string& line : lines)
        printed.insert(line.rfind("[DIR] ", 0) == 0 ? line.substr(6) : line);
    EXPECT_EQ(recorded, written);
    EXPECT_EQ(printed, written);
}

// A file of several names is changed once, under the first name met.
TEST_F(permix_scan_test, second_name_of_a_file_is_passed_over_as_visited)
{
    MakeFile("tree/a.txt");
    MakeFile("tree/plain.txt");
    std::filesystem::create_directory(m_dir + "/tree/sub");
    // a.txt, b.txt and sub/c.txt are one file under three names. With plain.txt and subfolders on,
    // four names match. The linked file is written under its first name and the other two are
    // skipped, giving 2 skips, 4 lines and 2 writes.
    std::filesystem::create_hard_link(m_dir + "/tree/a.txt", m_dir + "/tree/b.txt");
    std::filesystem::create_hard_link(m_dir + "/tree/a.txt", m_dir + "/tree/sub/c.txt");
    CRun run;
    const std::vector<std::string> lines = Lines(Scan("tree/*.txt", run));
    std::size_t skipped = 0;
    for (const std::string& line : lines) {
        if (line.rfind("[SKIP] ", 0) == 0) {
            // 17 is the length of ": already visited".
            EXPECT_EQ(line.substr(line.size() - 17), ": already visited") << line;
            ++skipped;
        }
    }
    EXPECT_EQ(skipped, 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(m_volume.writes, 2); // the linked file once, plain.txt once
    EXPECT_EQ(run.ExitCode(), EXIT_HANDLED);
}

} // namespace
} // namespace permix
