// The tool's answers to scripts and to questions, and its behaviour on big trees,
// on a real NTFS image: JSON parsed back by an independent parser and held
// against the descriptors getfattr reads; effective rights; a walk that meets
// another volume, a folder twice and a file of two names; Ctrl+C in the middle of
// a recursive run; the progress line on a terminal.
#include "volumetest.h"

#include "permix/param.h"

#include <csignal>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <tuple>

namespace permix {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const std::string kDaemonGroupSid = "S-1-5-21-3141592653-589793238-462643383-1101";
const std::string kUnmappedSid = "S-1-5-21-9-9-9-9";

std::string ShortHostName()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string name = host;
    return name.substr(0, name.find('.'));
}

// The descriptor's bytes as getfattr prints them: "system.ntfs_acl=0x0100...".
std::vector<std::uint8_t> GetfattrBytes(const std::string& path)
{
    const ProcessResult r = RunProcess(
        {"/usr/bin/getfattr", "--absolute-names", "-P", "-n", "system.ntfs_acl", "-e", "hex", path});
    const std::string marker = "system.ntfs_acl=0x";
    const std::size_t at = r.output.find(marker);
    std::vector<std::uint8_t> bytes;
    if (at == std::string::npos) {
        ADD_FAILURE() << "getfattr " << path << ": " << r.output;
        return bytes;
    }
    const std::size_t start = at + marker.size();
    const std::size_t end = r.output.find('\n', start);
    const std::string hex = r.output.substr(start, end - start);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The names a script reads, with the bits the format's documentation gives them.
std::uint32_t Bits(const json& names, const std::map<std::string, std::uint32_t>& table)
{
    std::uint32_t bits = 0;
    for (const json& name : names) {
        const auto found = table.find(name.get<std::string>());
        if (found == table.end()) {
            ADD_FAILURE() << "unknown flag " << name;
            continue;
        }
        bits |= found->second;
    }
    return bits;
}

const std::map<std::string, std::uint32_t> kControlBits = {
    {"SE_OWNER_DEFAULTED", 0x0001}, {"SE_GROUP_DEFAULTED", 0x0002}, {"SE_DACL_PRESENT", 0x0004},
    {"SE_DACL_DEFAULTED", 0x0008}, {"SE_SACL_PRESENT", 0x0010}, {"SE_SACL_DEFAULTED", 0x0020},
    {"SE_DACL_UNTRUSTED", 0x0040}, {"SE_SERVER_SECURITY", 0x0080}, {"SE_DACL_AUTO_INHERIT_REQ", 0x0100},
    {"SE_SACL_AUTO_INHERIT_REQ", 0x0200}, {"SE_DACL_AUTO_INHERITED", 0x0400}, {"SE_SACL_AUTO_INHERITED", 0x0800},
    {"SE_DACL_PROTECTED", 0x1000}, {"SE_SACL_PROTECTED", 0x2000}, {"SE_RM_CONTROL_VALID", 0x4000},
    {"SE_SELF_RELATIVE", 0x8000}};

const std::map<std::string, std::uint32_t> kAceFlagBits = {{"OBJECT_INHERIT_ACE", 0x01},
    {"CONTAINER_INHERIT_ACE", 0x02}, {"NO_PROPAGATE_INHERIT_ACE", 0x04}, {"INHERIT_ONLY_ACE", 0x08},
    {"INHERITED_ACE", 0x10}, {"SUCCESSFUL_ACCESS_ACE_FLAG", 0x40}, {"FAILED_ACCESS_ACE_FLAG", 0x80}};

const std::map<std::string, std::uint8_t> kTypes = {
    {"allow", 0}, {"deny", 1}, {"allow-object", 5}, {"deny-object", 6}};

// An entry as "<type>:<flags>:<mask>:<SID>" (fixtures.h), read from JSON.
std::string EntryFromJson(const json& e)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s:%02x:%08lx:",
        e.at("type") == "allow" ? "A" : e.at("type") == "deny" ? "D"
            : e.at("type") == "allow-object"                   ? "OA"
                                                               : "OD",
        Bits(e.at("flags"), kAceFlagBits), std::stoul(e.at("mask").get<std::string>(), nullptr, 16));
    return text + e.at("sid").get<std::string>();
}

std::multiset<std::string> EntriesOfRaw(const std::vector<std::uint8_t>& raw)
{
    const auto sd = CSecurityDescriptor::Parse(raw);
    std::multiset<std::string> out;
    if (sd && sd->m_dacl) {
        for (const std::string& e : Describe(*sd->m_dacl))
            out.insert(e);
    }
    return out;
}

// Every field of a "--show --json" element against the raw descriptor.
void ExpectMatchesRaw(const json& item, const std::vector<std::uint8_t>& raw,
    const std::map<std::string, json>& accountOf)
{
    const std::string path = item.at("path");
    const auto sd = CSecurityDescriptor::Parse(raw);
    ASSERT_TRUE(sd) << path;
    EXPECT_EQ(item.at("owner").at("sid"), sd->m_owner->ToText()) << path;
    EXPECT_EQ(item.at("group").at("sid"), sd->m_group->ToText()) << path;
    EXPECT_EQ(Bits(item.at("control"), kControlBits), sd->m_control) << path;
    ASSERT_TRUE(sd->m_dacl) << path;
    const json& entries = item.at("entries");
    ASSERT_EQ(entries.size(), sd->m_dacl->m_entries.size()) << path;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const json& e = entries[i];
        const CAce& ace = sd->m_dacl->m_entries[i];
        EXPECT_EQ(EntryFromJson(e), test::Describe(ace)) << path << " entry " << i;
        EXPECT_EQ(kTypes.at(e.at("type")), ace.type) << path << " entry " << i;
        EXPECT_EQ(e.at("inherited").get<bool>(), (ace.flags & 0x10) != 0) << path << " entry " << i;
        std::uint32_t mask = 0;
        EXPECT_EQ(e.at("mask").get<std::string>().size(), 10u);
        EXPECT_TRUE(ParseMask(e.at("rights").get<std::string>(), mask)) << e.at("rights");
        const auto account = accountOf.find(ace.sid.ToText());
        if (account != accountOf.end())
            EXPECT_EQ(e.at("account"), account->second) << path << " entry " << i;
        else
            EXPECT_TRUE(e.at("account").is_string()) << path << " entry " << i << ": " << e;
    }
}

class permix_report_test : public permix_volume_test {
protected:
    json Json(std::vector<std::string> args, int status)
    {
        const ToolRun r = RunTool(std::move(args));
        EXPECT_EQ(r.exitCode, status) << r.output;
        try {
            return json::parse(r.output);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n"
                          << r.output;
            return json();
        }
    }

    std::string Daemon() const { return ShortHostName() + "\\daemon"; }
};

// Every field of --show --json against getfattr's raw descriptor, for a list of
// every kind, a folder, the volume's root and a name that needs escaping; a path
// that cannot be read is an element with its error, a link is no element.
TEST_F(permix_report_test, show_json_is_the_raw_descriptor)
{
    const std::string odd = "we\"ird\\ na\tme caf\xc3\xa9 \x01.txt";
    MakeFiles({"show.txt", "dir/"});
    MakeFiles({odd.c_str()});
    std::filesystem::create_symlink("show.txt", Path("link"));
    SetEntries("show.txt",
        {Entry(D("D:00:40000000:")), Entry("A:00:001f01ff:S-1-5-18"), Entry("A:10:001200a9:S-1-5-32-545"),
            Entry("A:13:80000000:" + kUnmappedSid), Entry("A:00:00010000:" + kDaemonGroupSid),
            Entry("OA:00:80000000:S-1-1-0")});
    const json shown = Json({"--show", "--json", "show.txt", "dir", ".", odd, "missing.txt", "link"}, 3);
    ASSERT_TRUE(shown.is_array()) << shown;
    ASSERT_EQ(shown.size(), 5u) << shown;
    const std::map<std::string, json> accountOf = {{NtfsVolume::DaemonSid(), Daemon()},
        {kDaemonGroupSid, Daemon()}, {kUnmappedSid, nullptr}, {"S-1-5-18", "NT AUTHORITY\\SYSTEM"},
        {"S-1-5-32-545", "BUILTIN\\Users"}, {"S-1-1-0", "Everyone"}, {"S-1-5-32-544", "BUILTIN\\Administrators"}};
    const std::string names[] = {"show.txt", "dir", ".", odd};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].at("path"), names[i]);
        ExpectMatchesRaw(shown[i], GetfattrBytes(Path(names[i])), accountOf);
    }
    EXPECT_EQ(shown[0].at("owner").at("account"), "BUILTIN\\Administrators");
    const json& entries = shown[0].at("entries");
    EXPECT_EQ(entries[0].at("type"), "deny");
    EXPECT_EQ(entries[0].at("rights"), "W");
    EXPECT_EQ(entries[1].at("rights"), "RWXDPOA");
    EXPECT_EQ(entries[2].at("rights"), "RX");
    EXPECT_EQ(entries[2].at("inherited"), true);
    EXPECT_EQ(entries[3].at("flags"), json({"OBJECT_INHERIT_ACE", "CONTAINER_INHERIT_ACE", "INHERITED_ACE"}));
    EXPECT_EQ(entries[5].at("type"), "allow-object");
    EXPECT_EQ(shown[4],
        json::parse(R"({"path":"missing.txt","error":{"label":"GetInfo(missing.txt) invalid handle","code":2,)"
                    R"("message":"No such file or directory"}})"));

    // Off the volume: the same element form, and the status of a run that could not start.
    const json off = Json({"--show", "--json", m_volume.Scratch()}, 2);
    EXPECT_EQ(off, json::parse(R"([{"path":")" + m_volume.Scratch() + R"(","error":{"label":"Disk not NTFS format",)"
                                                                      R"("code":95,"message":"Operation not supported"}}])"));
}

struct EffectiveCase {
    const char* name;
    std::vector<std::string> entries; // "D" as the SID is daemon
    const char* allowed;
    const char* denied;
    const char* effective;
    const char* rights;
    std::vector<std::string> because; // "<result> <rights>"
};

// What daemon may do on a file, for the lists an administrator meets.
TEST_F(permix_report_test, effective_rights_for_a_table_of_lists)
{
    MakeFiles({"e.txt"});
    const EffectiveCase cases[] = {
        {"allow only", {"A:00:80000000:D"}, "0x00120089", "0x00000000", "0x00120089", "R",
            {"allowed R", "not allowed WXDPO"}},
        {"deny first", {"D:00:00000116:D", "A:00:c0000000:S-1-1-0"}, "0x0012019f", "0x00000116", "0x00120089", "R",
            {"allowed R", "denied W", "not allowed XDPO"}},
        {"deny after allow, not canonical", {"A:00:c0000000:D", "D:00:00000116:D"}, "0x0012019f", "0x00000116",
            "0x0012019f", "RW", {"allowed RW", "not allowed XDPO", "no effect "}},
        {"everyone", {"A:00:001200a9:S-1-1-0"}, "0x001200a9", "0x00000000", "0x001200a9", "RX",
            {"allowed RX", "not allowed WDPO"}},
        {"group through the user mapping", {"A:00:001f01ff:" + kDaemonGroupSid}, "0x001f01ff", "0x00000000",
            "0x001f01ff", "RWXDPOA", {"allowed RWXDPO"}},
        {"unmapped SID", {"A:00:001f01ff:" + kUnmappedSid}, "0x00000000", "0x00000000", "0x00000000", "",
            {"not allowed RWXDPO"}},
    };
    for (const EffectiveCase& c : cases) {
        std::vector<CAce> entries;
        for (std::string e : c.entries)
            entries.push_back(Entry(e.back() == 'D' && e[e.size() - 2] == ':' ? e.substr(0, e.size() - 1) + NtfsVolume::DaemonSid() : e));
        SetEntries("e.txt", entries);
        const json answer = Json({"--effective", "daemon", "e.txt", "--json"}, 0);
        ASSERT_TRUE(answer.is_object()) << c.name << ": " << answer;
        EXPECT_EQ(answer.at("path"), "e.txt") << c.name;
        EXPECT_EQ(answer.at("account"), Daemon()) << c.name;
        EXPECT_EQ(answer.at("sid"), NtfsVolume::DaemonSid()) << c.name;
        EXPECT_EQ(answer.at("allowed"), c.allowed) << c.name;
        EXPECT_EQ(answer.at("denied"), c.denied) << c.name;
        EXPECT_EQ(answer.at("effective"), c.effective) << c.name;
        EXPECT_EQ(answer.at("rights"), c.rights) << c.name;
        std::vector<std::string> because;
        for (const json& reason : answer.at("because")) {
            because.push_back(reason.at("result").get<std::string>() + " " + reason.at("rights").get<std::string>());
            for (const json& entry : reason.at("entries")) {
                // The entry named is the one at that position in the list.
                const std::size_t position = entry.at("position");
                EXPECT_EQ(EntryFromJson(entry.at("entry")), test::Describe(entries.at(position - 1))) << c.name;
            }
        }
        EXPECT_EQ(because, c.because) << c.name;
    }

    // The same in words: which entry decided what.
    SetEntries("e.txt", {Entry(D("D:00:00000116:")), Entry("A:00:c0000000:S-1-1-0")});
    const std::string account = Daemon();
    EXPECT_EQ(Output({"--effective", "daemon", "e.txt"}),
        "# file: e.txt\n"
        "# account: "
            + account + " (" + NtfsVolume::DaemonSid()
            +
            ")\n"
            "allowed:    RW  0x0012019f\n"
            "denied:     -   0x00000116\n"
            "effective:  R   0x00120089\n"
            "R allowed by entry 2 (allow Everyone RW 0xc0000000)\n"
            "W denied by entry 1 (deny "
            + account
            +
            " 0x00000116)\n"
            "X, D, P, O allowed by no entry\n"
            "\n");

    // An account given as an unmapped SID has no name; several paths make a list.
    SetEntries("e.txt", {Entry("A:00:001f01ff:" + kUnmappedSid)});
    MakeFiles({"f.txt"});
    const json both = Json({"--effective", kUnmappedSid, "--json", "e.txt", "f.txt"}, 0);
    ASSERT_TRUE(both.is_array() && both.size() == 2) << both;
    EXPECT_EQ(both[0].at("account"), nullptr);
    EXPECT_EQ(both[0].at("rights"), "RWXDPOA");
    EXPECT_EQ(both[1].at("path"), "f.txt");
}

TEST_F(permix_report_test, effective_rights_of_an_unknown_account_read_nothing)
{
    MakeFiles({"e.txt"});
    for (const bool asJson : {false, true}) {
        std::vector<std::string> args {"--effective", "nosuchuser42", "e.txt", "missing.txt"};
        if (asJson)
            args.push_back("--json");
        const ToolRun r = RunTool(args);
        EXPECT_EQ(r.output,
            "Unknown account: nosuchuser42 (rc=1332)\n"
            "No mapping between account names and security IDs was done.\n");
        EXPECT_EQ(r.exitCode, 1);
    }
    // Off NTFS there is no user mapping to ask: the path is what is wrong.
    const ToolRun off = RunTool({"--effective", "nosuchuser42", m_volume.Scratch()});
    EXPECT_EQ(off.output, "# file: " + m_volume.Scratch() + "\nDisk not NTFS format\r\n");
    EXPECT_EQ(off.exitCode, 2);
}

// A dry run as JSON names every object the real run then changes, with exactly
// the entries each loses and gains, and writes nothing itself.
TEST_F(permix_report_test, dry_run_json_is_what_the_run_then_does)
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
    const std::string root = m_volume.MountPoint();
    for (const auto& args : cases) {
        const std::string label = args[args.size() - 2] + " " + args.back();
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const auto& rel : objects)
            before[rel] = Raw(rel);
        const std::string tree = Getfattr(root, "tree");

        std::vector<std::string> dryArgs {"--dry-run", "--json"};
        dryArgs.insert(dryArgs.end(), args.begin(), args.end());
        const ToolRun dry = RunTool(dryArgs);
        EXPECT_TRUE(dry.backup.empty()) << label;
        EXPECT_EQ(Getfattr(root, "tree"), tree) << label;
        json report;
        try {
            report = json::parse(dry.output);
        } catch (const std::exception& e) {
            FAIL() << label << ": " << e.what() << "\n"
                   << dry.output;
        }
        ASSERT_TRUE(report.is_array()) << label;

        // The lines the real run prints, as the report foretells them.
        std::string foretold;
        std::map<std::string, std::multiset<std::string>> expected;
        for (const auto& rel : objects)
            expected[rel] = EntriesOfRaw(before[rel]);
        for (const json& item : report) {
            if (item.contains("error")) {
                const json& error = item.at("error");
                foretold += error.at("label").get<std::string>() + " error! (rc=" + std::to_string(error.at("code").get<int>())
                    + ")\n" + error.at("message").get<std::string>() + "\n";
                continue;
            }
            const std::string path = item.at("path");
            foretold += (item.at("folder").get<bool>() ? "[DIR] " : "") + path + "\r\n";
            ASSERT_TRUE(expected.count(path)) << label << ": " << path;
            for (const json& e : item.at("lose")) {
                const auto found = expected[path].find(EntryFromJson(e));
                ASSERT_NE(found, expected[path].end()) << label << ": " << path << " has no " << e;
                expected[path].erase(found);
            }
            for (const json& e : item.at("gain"))
                expected[path].insert(EntryFromJson(e));
        }
        const ToolRun real = RunTool(args);
        EXPECT_EQ(real.output, foretold) << label;
        EXPECT_EQ(real.exitCode, dry.exitCode) << label;
        for (const auto& rel : objects)
            EXPECT_EQ(EntriesOfRaw(Raw(rel)), expected[rel]) << label << ": " << rel;
    }
    // A report goes to scripts only when nothing is written.
    const ToolRun real = RunTool({"--json", "R", "daemon", "tree/*"});
    EXPECT_EQ(real.output, std::string("Invalid param: -json\n") + UsageText());
    EXPECT_EQ(real.exitCode, 1);
}

// A volume mounted inside the tree is passed over, said so once, and left as it
// was; the run goes on with the rest.
TEST_F(permix_report_test, mount_point_inside_the_tree_is_passed_over)
{
    MakeFiles({"tree/a.txt", "tree/inner/", "tree/sub/b.txt"});
    NtfsVolume inner;
    ASSERT_TRUE(inner.Create(Path("tree/inner"))) << inner.Error();
    {
        const int fd = open((inner.MountPoint() + "/x.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    const std::string innerTree = Getfattr(inner.MountPoint(), ".");
    const std::string skip = "[SKIP] tree/inner: another volume is mounted here\r\n";
    EXPECT_EQ(Output({"-s", "--dry-run", "R", "daemon", "tree/*.txt"}), "tree/a.txt\r\n  + allow  " + Daemon() + "  GR  0x80000000\n" + skip + "tree/sub/b.txt\r\n  + allow  " + Daemon() + "  GR  0x80000000\n");
    const json report = Json({"-s", "--dry-run", "--json", "R", "daemon", "tree/*"}, 0);
    ASSERT_TRUE(report.is_array() && report.size() == 4) << report;
    EXPECT_EQ(report[1], json::parse(R"({"path":"tree/inner","skipped":"mount point"})"));
    EXPECT_EQ(Output({"-s", "R", "daemon", "tree/*"}),
        "tree/a.txt\r\n" + skip + "[DIR] tree/sub\r\ntree/sub/b.txt\r\n");
    EXPECT_EQ(Getfattr(inner.MountPoint(), "."), innerTree);
    inner.Unmount();
    EXPECT_TRUE(inner.Error().empty()) << inner.Error();
    const ProcessResult audit = inner.Audit();
    EXPECT_NE(audit.output.find("No errors were found"), std::string::npos) << audit.output;
}

// The tree bound into itself would be walked for ever, and a file of two names
// would be recorded twice, the second time as already changed: each is done
// once, so restoring the backup gives back every descriptor.
TEST_F(permix_report_test, folder_and_file_met_twice_are_done_once)
{
    MakeFiles({"tree/a.txt", "tree/sub/loop/"});
    ASSERT_EQ(link(Path("tree/a.txt").c_str(), Path("tree/sub/h.txt").c_str()), 0) << strerror(errno);
    const std::string original = Getfattr(m_volume.MountPoint(), "tree");
    ASSERT_EQ(mount(Path("tree").c_str(), Path("tree/sub/loop").c_str(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    const ToolRun r = RunTool({"-s", "R", "daemon", "tree/*"});
    EXPECT_EQ(r.output,
        "tree/a.txt\r\n"
        "[DIR] tree/sub\r\n"
        "[SKIP] tree/sub/h.txt: already visited\r\n"
        "[DIR] tree/sub/loop\r\n"
        "[SKIP] tree/sub/loop: already visited\r\n");
    EXPECT_EQ(r.exitCode, 0);
    // The backup names the tree's own folder by the bound path: restore it first.
    const int restored = r.backup.empty() ? -1 : RunTool({"--restore", r.backup}).exitCode;
    umount2(Path("tree/sub/loop").c_str(), MNT_DETACH);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(Getfattr(m_volume.MountPoint(), "tree"), original);
}

// A tree whose lines, 100 bytes each, fill a 4 KiB pipe long before the run ends.
class permix_big_tree_test : public permix_report_test {
protected:
    void MakeTree()
    {
        const std::string filler(80, 'x');
        for (int folder = 0; folder < 3; ++folder) {
            for (int file = 0; file < 60; ++file) {
                const std::string name = "tree/d" + std::to_string(folder) + "/" + filler + std::to_string(1000 + file) + ".txt";
                MakeFiles({name.c_str()});
            }
        }
        m_objects = 3 * 61;
    }

    // The run started and held with its output pipe full: in the middle of the tree.
    void StartHeld(test::ChildProcess& child, bool stderrOnTerminal)
    {
        ASSERT_TRUE(child.Start({PERMIX_EXECUTABLE, "-s", "R", "daemon", "tree/*"}, m_volume.MountPoint(), 4096,
            stderrOnTerminal));
        ASSERT_TRUE(child.WaitUntilBlocked(30s));
    }

    std::size_t m_objects = 0;
};

// Ctrl+C in the middle: the run stops between two objects, says so, completes its
// backup and ends as interrupted; the backup names every object it changed and
// restores the tree as it was.
TEST_F(permix_big_tree_test, ctrl_c_stops_between_objects_and_the_backup_restores_them)
{
    MakeTree();
    const std::string original = Getfattr(m_volume.MountPoint(), "tree");
    test::ChildProcess child;
    StartHeld(child, false);
    child.Signal(SIGINT);
    child.Finish(60s);
    EXPECT_EQ(child.signal, SIGINT) << child.output.substr(child.output.size() > 300 ? child.output.size() - 300 : 0);
    EXPECT_EQ(child.errors, ""); // no terminal, no progress
    const std::string end = "Interrupted\r\nBackup: ";
    const std::size_t at = child.output.rfind(end);
    ASSERT_NE(at, std::string::npos) << child.output;
    const std::string backup = child.output.substr(at + end.size(), child.output.size() - at - end.size() - 1);
    // Held, it had printed the full pipe and was writing its full buffer (4 KiB
    // each); the object it was at ended with a line of 98 bytes, and it stopped.
    EXPECT_LE(at, 4096u + 4096u + 2 * 98u);

    std::size_t printed = 0;
    std::istringstream lines(child.output.substr(0, at));
    for (std::string line; std::getline(lines, line);)
        ++printed;
    std::size_t records = 0;
    std::ifstream in(backup);
    for (std::string line; std::getline(in, line);)
        records += !line.empty() && line[0] != '#';
    std::size_t changed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("tree"))) {
        const std::string rel = entry.path().string().substr(m_volume.MountPoint().size() + 1);
        changed += !EntriesOf(rel, NtfsVolume::DaemonSid()).empty();
    }
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, m_objects);
    EXPECT_EQ(records, changed);
    EXPECT_EQ(printed, changed);

    const ToolRun undo = RunTool({"--restore", backup});
    EXPECT_EQ(undo.exitCode, 0) << undo.output;
    EXPECT_EQ(Getfattr(m_volume.MountPoint(), "tree"), original);
}

// On a terminal, a run held beyond a second shows the objects done and the folder
// it is in, and takes the line away at the end.
TEST_F(permix_big_tree_test, progress_shows_on_a_terminal_after_a_second)
{
    MakeTree();
    test::ChildProcess child;
    StartHeld(child, true);
    std::this_thread::sleep_for(1200ms);
    child.Finish(60s);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_NE(child.errors.find("\r\x1b[Kpermix: "), std::string::npos) << json(child.errors);
    EXPECT_NE(child.errors.find(" objects, in tree/d"), std::string::npos) << json(child.errors);
    const std::string erase = "\r\x1b[K";
    ASSERT_GE(child.errors.size(), erase.size());
    EXPECT_EQ(child.errors.substr(child.errors.size() - erase.size()), erase);
}

} // namespace
} // namespace permix
