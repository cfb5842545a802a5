// The tool as a user runs it, on a real NTFS image: each test makes its files,
// runs the permix executable from the volume's root with relative patterns, and
// compares the whole output and the exit code; the descriptors are then read back
// and, after the unmount, the whole volume is audited by ntfssecaudit.
#include "volumetest.h"

#include "permix/accounts.h"
#include "permix/param.h"
#include "permix/securitydescriptor.h"
#include "permix/show.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace permix {
namespace {

// Start-up checks that need no volume.
TEST(permix_command_test, usage_exit_codes_and_privilege)
{
    auto r = Permix({});
    EXPECT_EQ(r.output, UsageText());
    EXPECT_EQ(r.exitCode, 1);
    r = Permix({"-i=Z", "R", "daemon", "x"});
    EXPECT_EQ(r.output, std::string("Invalid param: i=Z\n") + UsageText());
    EXPECT_EQ(r.exitCode, 1);
    r = Permix({"--help"});
    EXPECT_EQ(r.output.rfind(UsageText(), 0), 0u);
    EXPECT_EQ(r.exitCode, 0);
    // Without CAP_FOWNER (root drops to nobody for this run).
    r = Permix({"R", "daemon", "x"}, ".", geteuid() == 0 ? 65534 : static_cast<uid_t>(-1));
    EXPECT_EQ(r.output, "Fail Enable SeSecurityPrivilege\r\n");
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(permix_volume_test, trailing_slash_processes_the_folder_itself)
{
    MakeFiles({"data/", "data/inside.txt"});
    const auto r = RunTool({"R", "daemon", "data/"});
    EXPECT_EQ(r.output, "[DIR] data\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // The entry for files first, then the one for the folder and its subfolders.
    EXPECT_EQ(EntriesOf("data", NtfsVolume::DaemonSid()),
        (std::vector<std::string> {D("A:09:80000000:"), D("A:02:80000000:")}));
    EXPECT_TRUE(EntriesOf("data/inside.txt", NtfsVolume::DaemonSid()).empty());
}

TEST_F(permix_volume_test, inherit_mask_for_the_files_entry)
{
    MakeFiles({"plain/", "inherit/"});
    EXPECT_EQ(Output({"-i=", "RW", "daemon", "plain"}), "[DIR] plain\r\n");
    EXPECT_EQ(EntriesOf("plain", NtfsVolume::DaemonSid()),
        (std::vector<std::string> {D("A:09:c0000000:"), D("A:02:c0000000:")}));
    EXPECT_EQ(Output({"-i=x", "RW", "daemon", "inherit"}), "[DIR] inherit\r\n");
    EXPECT_EQ(EntriesOf("inherit", NtfsVolume::DaemonSid()),
        (std::vector<std::string> {D("A:09:20000000:"), D("A:02:c0000000:")}));
}

TEST_F(permix_volume_test, rn_denies_and_deny_entries_precede_explicit_allows)
{
    MakeFiles({"data/"});
    const auto r = RunTool({"RN", "daemon", "data"});
    EXPECT_EQ(r.output, "[DIR] data\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(EntriesOf("data", NtfsVolume::DaemonSid()),
        (std::vector<std::string> {D("D:09:ffffffff:"), D("D:02:ffffffff:")}));
    const auto entries = Entries("data");
    const auto firstAllow = std::find_if(entries.begin(), entries.end(),
        [](const std::string& e) { return e[0] == 'A'; });
    for (auto it = firstAllow; it != entries.end(); ++it)
        EXPECT_EQ((*it)[0], 'A') << "deny after an allow entry: " << *it;
}

TEST_F(permix_volume_test, replace_only_and_add_only_leave_objects_untouched)
{
    MakeFiles({"plain.txt", "has.txt"});
    ASSERT_EQ(Output({"R", "daemon", "has.txt"}), "has.txt\r\n");
    const auto plainBefore = Raw("plain.txt");
    const auto hasBefore = Raw("has.txt");

    auto r = RunTool({"-x", "W", "daemon", "plain.txt"});
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Raw("plain.txt"), plainBefore);

    r = RunTool({"-n", "W", "daemon", "has.txt"});
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.backup.empty()); // nothing changed, nothing kept
    EXPECT_EQ(Raw("has.txt"), hasBefore);

    r = RunTool({"-x", "W", "daemon", "has.txt"});
    EXPECT_EQ(r.output, "has.txt\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.backup.empty());
    EXPECT_EQ(EntriesOf("has.txt", NtfsVolume::DaemonSid()), std::vector<std::string> {D("A:00:40000000:")});
}

TEST_F(permix_volume_test, both_entries_of_the_account_removed_and_one_added)
{
    MakeFiles({"twice.txt"});
    auto sd = CSecurityDescriptor::Parse(Raw("twice.txt"));
    ASSERT_TRUE(sd);
    auto entries = sd->m_dacl->m_entries;
    entries.insert(entries.begin(), Entry(D("D:00:40000000:")));
    entries.push_back(Entry(D("A:00:80000000:")));
    SetEntries("twice.txt", entries);

    const auto r = RunTool({"X", "daemon", "twice.txt"});
    EXPECT_EQ(r.output, "twice.txt\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(EntriesOf("twice.txt", NtfsVolume::DaemonSid()), std::vector<std::string> {D("A:00:20000000:")});
    EXPECT_EQ(Entries("twice.txt").size(), sd->m_dacl->m_entries.size() + 1);
}

TEST_F(permix_volume_test, subfolder_without_a_match_stops_its_branch)
{
    MakeFiles({"top/a.txt", "top/s1/deep/b.txt", "top/s1/note.log", "top/s2/c.txt", "top/s2/s3/d.txt"});
    const auto r = RunTool({"-s", "R", "daemon", "top/*.txt"});
    EXPECT_EQ(r.output,
        "top/a.txt\r\n"
        "scandir/FindAll error! (rc=2)\nNo such file or directory\n"
        "top/s2/c.txt\r\n"
        "top/s2/s3/d.txt\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(EntriesOf("top/s1/deep/b.txt", NtfsVolume::DaemonSid()).empty());
    EXPECT_TRUE(EntriesOf("top/s2", NtfsVolume::DaemonSid()).empty()); // "*.txt" names no folder
}

TEST_F(permix_volume_test, switches_choose_files_or_folders)
{
    MakeFiles({"mix/f.txt", "mix/sub/"});
    EXPECT_EQ(Output({"-d", "R", "daemon", "mix/*.*"}), "[DIR] mix/sub\r\n");
    EXPECT_EQ(Output({"-f", "W", "nobody", "mix/*"}), "mix/f.txt\r\n");
    EXPECT_EQ(Output({"-d", "-f", "R", "daemon", "mix/*"}), "");
    EXPECT_EQ(EntriesOf("mix/f.txt", NtfsVolume::NobodySid()),
        std::vector<std::string> {std::string("A:00:40000000:") + NtfsVolume::NobodySid()});
}

TEST_F(permix_volume_test, accounts_that_cannot_be_looked_up)
{
    MakeFiles({"f.txt"});
    const auto before = Raw("f.txt");
    auto r = RunTool({"R", "nosuchuser42", "f.txt"});
    EXPECT_EQ(r.output,
        "scandir/UserExist error! (rc=1332)\n"
        "No mapping between account names and security IDs was done.\n");
    EXPECT_EQ(r.exitCode, 2);
    r = RunTool({"R", "OTHERPC\\daemon", "f.txt"});
    EXPECT_EQ(r.output, "scandir/UserExist error! (rc=113)\nNo route to host\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.backup.empty());
    EXPECT_EQ(Raw("f.txt"), before);

    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(Output({"R", std::string(host) + "\\nobody", "f.txt"}), "f.txt\r\n");
    EXPECT_EQ(Output({"R", "BUILTIN\\Users", "f.txt"}), "f.txt\r\n");
    const auto entries = Entries("f.txt");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "A:00:80000000:S-1-5-32-545"), entries.end());
}

// A link is neither a file nor a folder to edit: whether the pattern names it or
// matches it, with or without -s, it is passed over without a word and what it
// points at, inside the tree or outside, stays as it was.
TEST_F(permix_volume_test, symbolic_links_are_skipped_and_never_followed)
{
    MakeFiles({"top/target.txt", "top/sub/", "outside/inner.txt"});
    std::filesystem::create_symlink("target.txt", Path("top/link"));
    std::filesystem::create_directory_symlink("../outside", Path("top/dirlink"));
    std::filesystem::create_directory_symlink("..", Path("top/sub/up"));
    struct Case {
        std::vector<std::string> args;
        const char* output;
    };
    const Case cases[] = {
        {{"-s", "-f", "R", "daemon", "top/*.*"}, "top/target.txt\r\n"},
        {{"-s", "-d", "R", "daemon", "top/*"}, "[DIR] top/sub\r\n"},
        {{"R", "daemon", "top/dirlink/"}, ""},
        {{"R", "daemon", "top/link"}, ""},
        {{"--show", "top/link", "top/dirlink"}, ""},
    };
    const std::vector<std::string> untouched {"outside", "outside/inner.txt", "top/target.txt", "top"};
    std::vector<std::vector<std::uint8_t>> before;
    for (const auto& rel : untouched)
        before.push_back(Raw(rel));
    for (const Case& c : cases) {
        EXPECT_EQ(Output(c.args), c.output) << c.args[c.args.size() - 1];
        if (c.args[1] == "-f") {
            // The target itself was matched by name: it changed, and is the only one.
            before[2] = Raw("top/target.txt");
        }
    }
    for (std::size_t i = 0; i < untouched.size(); ++i)
        EXPECT_EQ(Raw(untouched[i]), before[i]) << untouched[i];
}

// On Linux a user and a group may share a name ("daemon"): an entry of the group
// matches the name, but the account's SID is the user's, so nothing of it can be
// removed. That is reported, and the user's entry is still added.
TEST_F(permix_volume_test, entry_matched_by_name_only_reports_remove_and_goes_on)
{
    MakeFiles({"group.txt", "next.txt"});
    auto sd = CSecurityDescriptor::Parse(Raw("group.txt"));
    ASSERT_TRUE(sd);
    auto entries = sd->m_dacl->m_entries;
    const std::string groupSid = "S-1-5-21-3141592653-589793238-462643383-1101";
    entries.push_back(Entry("A:00:80000000:" + groupSid));
    SetEntries("group.txt", entries);
    const auto r = RunTool({"W", "daemon", "*.txt"});
    EXPECT_EQ(r.output, "group.txt\r\nRemove error! (rc=1168)\nElement not found.\nnext.txt\r\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(EntriesOf("group.txt", groupSid), std::vector<std::string> {"A:00:80000000:" + groupSid});
    EXPECT_EQ(EntriesOf("group.txt", NtfsVolume::DaemonSid()), std::vector<std::string> {D("A:00:40000000:")});
}

TEST_F(permix_volume_test, empty_list_is_a_list_without_the_account)
{
    MakeFiles({"open.txt"});
    SetEntries("open.txt", {});
    EXPECT_EQ(Output({"R", "daemon", "open.txt"}), "open.txt\r\n");
    EXPECT_EQ(Entries("open.txt"), std::vector<std::string> {D("A:00:80000000:")});
}

// An audit entry inside a DACL is no access rule the tool understands; writing the
// list back without it would lose it, so the object is reported and left alone.
TEST_F(permix_volume_test, list_with_another_entry_kind_is_left_unchanged)
{
    MakeFiles({"audited.txt", "plain.txt"});
    auto sd = CSecurityDescriptor::Parse(Raw("audited.txt"));
    ASSERT_TRUE(sd);
    auto entries = sd->m_dacl->m_entries;
    CAce audit;
    audit.type = 2; // SYSTEM_AUDIT_ACE_TYPE, successful and failed access, Everyone
    audit.opaque = {2, 0xC0, 20, 0, 0x00, 0x00, 0x01, 0x00, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    entries.push_back(audit);
    SetEntries("audited.txt", entries);
    const auto before = Raw("audited.txt");
    const auto r = RunTool({"R", "daemon", "*.txt"});
    EXPECT_EQ(r.output, "GetInfo error! (rc=95)\nOperation not supported\nplain.txt\r\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(Raw("audited.txt"), before);
}

// The volume's root folder sits in a folder of another file system; naming it
// still processes it (its ntfs-3g list declares slack the rewrite drops). The
// restore puts the slack back too.
TEST_F(permix_volume_test, volume_root_named_with_its_trailing_slash)
{
    const auto before = Raw(".");
    const auto r = RunTool({"R", "daemon", m_volume.MountPoint() + "/"});
    EXPECT_EQ(r.output, "[DIR] " + m_volume.MountPoint() + "\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(EntriesOf(".", NtfsVolume::DaemonSid()),
        (std::vector<std::string> {D("A:09:80000000:"), D("A:02:80000000:")}));
    EXPECT_EQ(Output({"--restore", r.backup}), "[DIR] " + m_volume.MountPoint() + "\r\n");
    EXPECT_EQ(Raw("."), before);
}

TEST_F(permix_volume_test, path_on_another_file_system_is_refused)
{
    const auto r = RunTool({"R", "daemon", m_volume.Scratch() + "/*"});
    EXPECT_EQ(r.output, "Disk not NTFS format\r\n");
    EXPECT_EQ(r.exitCode, 2);
}

// --show, getfacl style: owner and group, then one entry a line with the account's
// name where it is known and the SID where it is not, icacls' rights, the mask
// and the inheritance flags. An object that cannot be read makes the status 3.
TEST_F(permix_volume_test, show_names_entries_rights_and_inheritance)
{
    MakeFiles({"show.txt"});
    SetEntries("show.txt", {Entry(D("D:00:40000000:")), Entry("A:00:001f01ff:S-1-5-18"), Entry("A:10:001200a9:S-1-5-32-545"), Entry("A:13:80000000:S-1-5-21-9-9-9-9")});
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string daemon = std::string(host).substr(0, std::string(host).find('.')) + "\\daemon";
    const std::size_t width = std::max<std::size_t>(daemon.size(), 19);
    auto pad = [width](std::string name) { return name + std::string(width - name.size(), ' '); };
    const auto r = RunTool({"--show", "show.txt", "missing.txt"});
    // ntfs-3g protects the lists of the objects it creates from inheritance.
    EXPECT_EQ(r.output,
        "# file: show.txt\n"
        "# owner: BUILTIN\\Administrators\n"
        "# group: BUILTIN\\Administrators\n"
        "# flags: protected\n"
        "deny   "
            + pad(daemon) +
            "  GW  0x40000000\n"
            "allow  "
            + pad("NT AUTHORITY\\SYSTEM") +
            "  F   0x001f01ff\n"
            "allow  "
            + pad("BUILTIN\\Users") +
            "  RX  0x001200a9  (I)\n"
            "allow  "
            + pad("S-1-5-21-9-9-9-9") +
            "  GR  0x80000000  (I)(OI)(CI)\n"
            "\n"
            "# file: missing.txt\n"
            "GetInfo(missing.txt) invalid handle error! (rc=2)\nNo such file or directory\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(Output({"--show", "show.txt"}).substr(0, 17), "# file: show.txt\n");
}

// A dry run prints what the real run then does, object for object and entry for
// entry, and changes no byte. Each case runs on what the previous real run left.
TEST_F(permix_volume_test, dry_run_prints_what_the_run_then_does_and_writes_nothing)
{
    MakeFiles({"tree/a.txt", "tree/b.log", "tree/sub/c.txt", "tree/sub/deep/"});
    ASSERT_EQ(Output({"W", "daemon", "tree/a.txt"}), "tree/a.txt\r\n");
    const std::vector<std::string> objects {"tree", "tree/a.txt", "tree/b.log", "tree/sub", "tree/sub/c.txt",
        "tree/sub/deep"};
    const std::vector<std::vector<std::string>> cases {
        {"-s", "R", "daemon", "tree/*"},
        {"-x", "W", "daemon", "tree/*.txt"},
        {"N", "nobody", "tree/"},
        {"-s", "-n", "-i=X", "RW", "daemon", "tree/*.*"},
        {"R", "nosuchuser42", "tree/*"},
    };
    const CAccountDirectory accounts = CAccountDirectory::ForVolume(m_volume.MountPoint());
    auto entryTexts = [&](const std::string& rel) {
        std::multiset<std::string> texts;
        const auto sd = CSecurityDescriptor::Parse(Raw(rel));
        for (const CAce& ace : sd->m_dacl->m_entries)
            texts.insert(EntryText(ace, accounts));
        return texts;
    };
    for (const auto& args : cases) {
        const std::string label = args[args.size() - 2] + " " + args.back();
        std::map<std::string, std::vector<std::uint8_t>> before;
        std::map<std::string, std::multiset<std::string>> expected;
        for (const auto& rel : objects) {
            before[rel] = Raw(rel);
            expected[rel] = entryTexts(rel);
        }
        std::vector<std::string> dryArgs {"--dry-run"};
        dryArgs.insert(dryArgs.end(), args.begin(), args.end());
        const ToolRun dry = RunTool(dryArgs);
        EXPECT_TRUE(dry.backup.empty()) << label;
        for (const auto& rel : objects)
            EXPECT_EQ(Raw(rel), before[rel]) << label << ": " << rel;

        // The transcript without the entry lines, and what each object gets.
        std::string transcript;
        std::string object;
        std::istringstream lines(dry.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  - ", 0) == 0) {
                const auto found = expected[object].find(line.substr(4));
                ASSERT_NE(found, expected[object].end()) << label << ": " << object << " has no " << line;
                expected[object].erase(found);
            } else if (line.rfind("  + ", 0) == 0) {
                expected[object].insert(line.substr(4));
            } else {
                transcript += line + "\n";
                object = line.substr(line.rfind("[DIR] ", 0) == 0 ? 6 : 0);
                if (!object.empty() && object.back() == '\r')
                    object.pop_back();
            }
        }
        const ToolRun real = RunTool(args);
        EXPECT_EQ(real.output, transcript) << label;
        EXPECT_EQ(real.exitCode, dry.exitCode) << label;
        for (const auto& rel : objects)
            EXPECT_EQ(entryTexts(rel), expected[rel]) << label << ": " << rel;
    }
}

// A recursive grant, then --restore of its backup: every descriptor is back byte
// for byte, as getfattr and (on the unmounted image) ntfssecaudit read them. The
// restore kept a backup of its own, which brings the grant back.
TEST_F(permix_volume_test, restore_puts_every_descriptor_back_byte_for_byte)
{
    MakeFiles({"tree/a.txt", "tree/b.log", "tree/sub/c.txt", "tree/sub/deep/", "tree/sub/deep/d.txt"});
    SetEntries("tree/b.log", {Entry("A:00:001f01ff:S-1-5-18"), Entry(D("D:00:40000000:"))}); // not canonical
    const std::string root = m_volume.MountPoint();
    auto audit = [this](const char* what) {
        m_volume.Unmount();
        const ProcessResult r = RunProcess({"/usr/bin/ntfssecaudit", "-b", m_volume.Scratch() + "/volume.img", "/tree"});
        EXPECT_TRUE(m_volume.Mount()) << what;
        std::string dump;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) // the dump without its time stamp
            if (line.rfind("# Recursive ACL collection", 0) != 0)
                dump += line + "\n";
        EXPECT_NE(dump.find("Directory /tree/sub/deep"), std::string::npos) << what << ": " << r.output;
        return dump;
    };
    const std::string original = Getfattr(root, "tree");
    const std::string originalAudit = audit("before");

    const ToolRun grant = RunTool({"-s", "RW", "daemon", "tree/*"});
    EXPECT_EQ(grant.exitCode, 0) << grant.output;
    ASSERT_FALSE(grant.backup.empty());
    const std::string granted = Getfattr(root, "tree");
    ASSERT_NE(granted, original);

    const ToolRun undo = RunTool({"--restore", grant.backup});
    EXPECT_EQ(undo.output, root + "/tree/a.txt\r\n" + root + "/tree/b.log\r\n[DIR] " + root + "/tree/sub\r\n" + root + "/tree/sub/c.txt\r\n[DIR] " + root + "/tree/sub/deep\r\n" + root + "/tree/sub/deep/d.txt\r\n")
        << grant.output;
    EXPECT_EQ(undo.exitCode, 0);
    EXPECT_EQ(Getfattr(root, "tree"), original);
    EXPECT_EQ(audit("after"), originalAudit);

    ASSERT_FALSE(undo.backup.empty());
    ASSERT_NE(undo.backup, grant.backup);
    EXPECT_EQ(RunTool({"--restore", undo.backup}).exitCode, 0);
    EXPECT_EQ(Getfattr(root, "tree"), granted);
}

// The objects that are still there are restored; one deleted since is reported
// and makes the status 3. A backup file that is not one changes nothing.
TEST_F(permix_volume_test, restore_reports_objects_deleted_since_and_refuses_bad_files)
{
    MakeFiles({"gone.txt", "kept.txt"});
    const auto kept = Raw("kept.txt");
    const ToolRun grant = RunTool({"R", "daemon", "*.txt"});
    ASSERT_FALSE(grant.backup.empty());
    std::filesystem::remove(Path("gone.txt"));
    const ToolRun undo = RunTool({"--restore", grant.backup});
    EXPECT_EQ(undo.output, "Restore(" + Path("gone.txt") +
            ") invalid handle error! (rc=2)\n"
            "No such file or directory\n"
            + Path("kept.txt") + "\r\n");
    EXPECT_EQ(undo.exitCode, 3);
    EXPECT_EQ(Raw("kept.txt"), kept);

    const ToolRun regrant = RunTool({"R", "daemon", "kept.txt"});
    const auto granted = Raw("kept.txt");
    struct Case {
        std::string text;
        std::string why;
    };
    const std::string good = Path("kept.txt") + "\tO:BA\t" + [&] {
        std::string hex;
        char two[3];
        for (const std::uint8_t b : kept) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        return hex;
    }();
    const Case cases[] = {
        {good + "\nkept.txt\tO:BA\t0100\n", "line 2: no absolute path and descriptor"},
        {good + "\n" + good.substr(0, good.size() - 1) + "\n", "line 2: odd number of hex digits"},
        {good + "\n" + good.substr(0, good.size() - 2) + "zz\n", "line 2: not a hex digit"},
        {"# a comment\n" + good.substr(0, good.size() - 8) + "\n", "line 2: invalid owner or group SID"},
    };
    for (const Case& c : cases) {
        const std::string file = m_volume.Scratch() + "/bad.txt";
        std::ofstream(file) << c.text;
        const ToolRun r = RunTool({"--restore", file});
        EXPECT_EQ(r.output, "Restore(" + file + ") " + c.why + " error! (rc=22)\nInvalid argument\n");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(Raw("kept.txt"), granted) << c.why;
    }
    const ToolRun missing = RunTool({"--restore", m_volume.Scratch() + "/none.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    std::ofstream(m_volume.Scratch() + "/good.txt") << good << "\n";
    EXPECT_EQ(Output({"--restore", m_volume.Scratch() + "/good.txt"}), Path("kept.txt") + "\r\n");
    EXPECT_EQ(Raw("kept.txt"), kept);
}

// A backup that cannot be made stops the run before anything changes: a state
// folder below a file, or on a read-only file system. --no-backup goes on without.
TEST_F(permix_volume_test, backup_that_cannot_be_written_changes_nothing)
{
    MakeFiles({"d/f.txt", "d/sub/"});
    const std::string scratch = m_volume.Scratch();
    std::ofstream(scratch + "/plain") << "x";
    std::filesystem::create_directory(scratch + "/ro");
    ASSERT_EQ(mount("tmpfs", (scratch + "/ro").c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << strerror(errno);
    struct Case {
        std::string state;
        std::string error;
    };
    const Case cases[] = {
        {scratch + "/plain", "Backup(" + scratch + "/plain/permix) error! (rc=20)\nNot a directory\n"},
        {scratch + "/ro", "Backup(" + scratch + "/ro/permix) error! (rc=30)\nRead-only file system\n"},
    };
    const auto file = Raw("d/f.txt");
    const auto folder = Raw("d/sub");
    for (const Case& c : cases) {
        setenv("XDG_STATE_HOME", c.state.c_str(), 1);
        const ToolRun r = RunTool({"R", "daemon", "d/*"});
        EXPECT_EQ(r.output, c.error);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(Raw("d/f.txt"), file);
        EXPECT_EQ(Raw("d/sub"), folder);
    }
    const ToolRun r = RunTool({"--no-backup", "R", "daemon", "d/*"});
    EXPECT_EQ(r.output, "d/f.txt\r\n[DIR] d/sub\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.backup.empty());
    umount2((scratch + "/ro").c_str(), MNT_DETACH);
}

// A backup that fills its disk during the run: the object whose record did not
// fit stays as it was and the run stops there; what the backup holds restores
// every object that did change.
TEST_F(permix_volume_test, backup_that_fills_up_stops_the_run_before_the_object)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("f" + std::to_string(100 + i) + ".txt");
    for (const auto& name : names)
        MakeFiles({name.c_str()});
    const std::string original = Getfattr(m_volume.MountPoint(), ".");
    const std::string full = m_volume.Scratch() + "/full";
    std::filesystem::create_directory(full);
    ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k"), 0) << strerror(errno);
    setenv("XDG_STATE_HOME", full.c_str(), 1);
    const ToolRun r = RunTool({"R", "daemon", "f*.txt"});
    EXPECT_EQ(r.exitCode, 3);
    const std::size_t error = r.output.find("Backup(" + full + "/permix/");
    ASSERT_NE(error, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(") error! (rc=28)\nNo space left on device\n"), std::string::npos) << r.output;
    const std::string last = r.output.substr(0, error); // the lines up to the object that stayed
    const std::size_t done = std::count(last.begin(), last.end(), '\n') - 1;
    ASSERT_GT(done, 0u);
    ASSERT_LT(done, names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(EntriesOf(names[i], NtfsVolume::DaemonSid()).size(), i < done ? 1u : 0u) << names[i];
    ASSERT_FALSE(r.backup.empty());
    const std::string kept = m_volume.Scratch() + "/kept.txt";
    std::filesystem::copy_file(r.backup, kept);
    umount2(full.c_str(), MNT_DETACH);
    setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    EXPECT_EQ(RunTool({"--restore", kept}).exitCode, 0);
    EXPECT_EQ(Getfattr(m_volume.MountPoint(), "."), original);
}

} // namespace
} // namespace permix
