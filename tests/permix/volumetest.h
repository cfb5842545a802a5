// What the tests on a real NTFS image share: the tool run as a user runs it, and a
// fixture that makes, mounts and afterwards audits a fresh volume for each test.
#pragma once

#include "fixtures.h"
#include "ntfsvolume.h"

#include "permix/securitydescriptor.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace permix {

using test::Describe;
using test::Entry;
using test::NtfsVolume;
using test::ProcessResult;
using test::RunProcess;

// Puts the executable path in front of args, so callers pass only the tool's own arguments; cwd
// and uid go to RunProcess as given.
inline ProcessResult Permix(std::vector<std::string> args, const std::string& cwd = ".",
    uid_t uid = static_cast<uid_t>(-1))
{
    args.insert(args.begin(), PERMIX_EXECUTABLE);
    return RunProcess(args, cwd, uid);
}

// The descriptors of a whole tree as an independent reader shows them.
inline std::string Getfattr(const std::string& root, const std::string& tree)
{
    // Runs getfattr with the flags -R (recurse into the tree), -P (do not follow symlinks) and -e
    // hex (print values in hex), from root. Only the text output is returned and the exit code is
    // dropped, so a failing getfattr shows up only as output that differs.
    return RunProcess({"/usr/bin/getfattr", "-R", "-P", "-n", "system.ntfs_acl", "-e", "hex", tree}, root).output;
}

// Each test gets a newly created volume. SetUp skips the test or creates the volume, and TearDown
// unmounts the volume and requires the audit to report no errors.
class permix_volume_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty reason skips the test before anything is created, so m_created stays false
        // and TearDown does nothing.
        const std::string reason = test::NtfsUnavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        ASSERT_TRUE(m_volume.Create()) << m_volume.Error();
        m_created = true;
        // Backups go to the scratch folder, never to the user's own state folder.
        m_state = m_volume.Scratch() + "/state";
        setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    }

    void TearDown() override
    {
        if (!m_created)
            return;
        // The volume is unmounted before the audit. An unmount error is reported with EXPECT, not
        // ASSERT, so the audit still runs after it.
        m_volume.Unmount();
        EXPECT_TRUE(m_volume.Error().empty()) << m_volume.Error();
        const ProcessResult audit = m_volume.Audit();
        EXPECT_EQ(audit.exitCode, 0) << audit.output;
        EXPECT_NE(audit.output.find("No errors were found"), std::string::npos) << audit.output;
        // The fragment matches both "Error was found" and "error was found", whichever case the
        // audit prints.
        EXPECT_EQ(audit.output.find("rror was found"), std::string::npos) << audit.output;
    }

    std::string Path(const std::string& rel) const { return m_volume.MountPoint() + "/" + rel; }

    // A name ending in '/' becomes a directory. Any other name becomes an empty file, with its
    // parent directories created first; for example "d/e/f" creates d and e, then f. O_CREAT
    // without O_TRUNC leaves an existing file's content as it is. A failed ASSERT returns only
    // from this helper, not from the test.
    void MakeFiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const std::string path = Path(name);
            if (path.back() == '/') {
                std::filesystem::create_directories(path);
            } else {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0) << path;
                close(fd);
            }
        }
    }

    std::vector<std::uint8_t> Raw(const std::string& rel) const
    {
        std::vector<std::uint8_t> bytes(65536);
        // lgetxattr reads the attribute of a symlink itself, not of its target. A missing
        // attribute, or one larger than 64 KiB, gives -1, and this helper turns that into an empty
        // vector.
        const ssize_t n = lgetxattr(Path(rel).c_str(), "system.ntfs_acl", bytes.data(), bytes.size());
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

    std::vector<std::string> Entries(const std::string& rel) const
    {
        const auto sd = CSecurityDescriptor::Parse(Raw(rel));
        // The single entry "unreadable" takes the place of a parse failure or a missing DACL, so
        // comparisons fail with a visible marker.
        return sd && sd->m_dacl ? Describe(*sd->m_dacl) : std::vector<std::string> {"unreadable"};
    }

    std::vector<std::string> EntriesOf(const std::string& rel, const std::string& sid) const
    {
        std::vector<std::string> out;
        // Keeps only entries that end with sid and are strictly longer than it, so an entry that
        // is just the SID is dropped.
        for (const std::string& e : Entries(rel))
            if (e.size() > sid.size() && e.compare(e.size() - sid.size(), sid.size(), sid) == 0)
                out.push_back(e);
        return out;
    }

    // Replaces only the DACL's entries and keeps the rest of the parsed descriptor, then writes
    // the rebuilt bytes back with flags 0, which creates or replaces the attribute.
    void SetEntries(const std::string& rel, const std::vector<CAce>& entries)
    {
        auto sd = CSecurityDescriptor::Parse(Raw(rel));
        ASSERT_TRUE(sd && sd->m_dacl);
        sd->m_dacl->m_entries = entries;
        const auto bytes = sd->Build();
        ASSERT_EQ(lsetxattr(Path(rel).c_str(), "system.ntfs_acl", bytes.data(), bytes.size(), 0), 0) << rel;
    }

    // The tool's output without its last line "Backup: <file>", whose file name
    // goes to backup.
    struct ToolRun {
        int exitCode = -1;
        std::string output;
        std::string backup;
    };

    ToolRun RunTool(std::vector<std::string> args)
    {
        const ProcessResult r = Permix(std::move(args), m_volume.MountPoint());
        ToolRun run {r.exitCode, r.output, {}};
        const std::string marker = "Backup: ";
        const std::size_t at = run.output.rfind(marker);
        // The marker counts only when it starts a line and the output ends in '\n'. For example,
        // "done\nBackup: /s/x.bak\n" gives backup "/s/x.bak" and output "done\n". The marker check
        // short-circuits, so back() is never called on empty output.
        if (at != std::string::npos && (at == 0 || run.output[at - 1] == '\n') && run.output.back() == '\n') {
            run.backup = run.output.substr(at + marker.size(), run.output.size() - at - marker.size() - 1);
            run.output.erase(at);
        }
        return run;
    }

    // The output of a run that is to end with status.
    std::string Output(std::vector<std::string> args, int status = 0)
    {
        const ToolRun r = RunTool(std::move(args));
        // EXPECT rather than ASSERT, so the output is still returned and the caller can check it
        // after a wrong status.
        EXPECT_EQ(r.exitCode, status) << r.output;
        return r.output;
    }

    // Appends NtfsVolume::DaemonSid() to the given prefix text.
    static std::string D(const char* kindFlagsMask) { return std::string(kindFlagsMask) + NtfsVolume::DaemonSid(); }

    NtfsVolume m_volume;
    // Set only after Create succeeded; TearDown relies on it to skip volumes that were never made.
    bool m_created = false;
    std::string m_state;
};

} // namespace permix
