/*
 * Reads each path's security descriptor and reports it in one of three forms: a text listing
 * (ShowObject), a JSON array (ShowObjectsJson), or the effective access of one account together
 * with the reasons for it (ShowEffective). Every form goes through ReadObject, which skips
 * symbolic links, opens the object, checks for NTFS, and then reads and parses the descriptor.
 * Account names come from a per-volume CAccountDirectory; CDirectories caches one per volume root
 * for multi-path runs, while ShowObject builds a fresh one on each call. Read failures are
 * recorded on the CRun through Count: not-NTFS sets notStarted and any other failure sets
 * objectFailed.
 */
#include "permix/show.h"

#include "permix/effective.h"
#include "permix/lasterror.h"
#include "permix/ntfslayout.h"
#include "permix/output.h"
#include "permix/sddl.h"
#include "permix/volume.h"
#include "permix/xattrio.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace permix {
namespace {

using namespace layout;

// Pairs a bit with its printed name; a null name makes WriteNames print the bit in hex.
struct Named {
    std::uint32_t bit;
    const char* name;
};

// Every control bit by the name the format documents.
constexpr Named kControlNames[] = {
    {SE_OWNER_DEFAULTED, "SE_OWNER_DEFAULTED"},
    {SE_GROUP_DEFAULTED, "SE_GROUP_DEFAULTED"},
    {SE_DACL_PRESENT, "SE_DACL_PRESENT"},
    {SE_DACL_DEFAULTED, "SE_DACL_DEFAULTED"},
    {SE_SACL_PRESENT, "SE_SACL_PRESENT"},
    {SE_SACL_DEFAULTED, "SE_SACL_DEFAULTED"},
    {SE_DACL_UNTRUSTED, "SE_DACL_UNTRUSTED"},
    {SE_SERVER_SECURITY, "SE_SERVER_SECURITY"},
    {SE_DACL_AUTO_INHERIT_REQ, "SE_DACL_AUTO_INHERIT_REQ"},
    {SE_SACL_AUTO_INHERIT_REQ, "SE_SACL_AUTO_INHERIT_REQ"},
    {SE_DACL_AUTO_INHERITED, "SE_DACL_AUTO_INHERITED"},
    {SE_SACL_AUTO_INHERITED, "SE_SACL_AUTO_INHERITED"},
    {SE_DACL_PROTECTED, "SE_DACL_PROTECTED"},
    {SE_SACL_PROTECTED, "SE_SACL_PROTECTED"},
    {SE_RM_CONTROL_VALID, "SE_RM_CONTROL_VALID"},
    {SE_SELF_RELATIVE, "SE_SELF_RELATIVE"},
};

// The entry flag bits; 0x20 has no name and is written in hex.
constexpr Named kAceFlagNames[] = {
    {OBJECT_INHERIT_ACE, "OBJECT_INHERIT_ACE"},
    {CONTAINER_INHERIT_ACE, "CONTAINER_INHERIT_ACE"},
    {NO_PROPAGATE_INHERIT_ACE, "NO_PROPAGATE_INHERIT_ACE"},
    {INHERIT_ONLY_ACE, "INHERIT_ONLY_ACE"},
    {INHERITED_ACE, "INHERITED_ACE"},
    {0x20, nullptr},
    {SUCCESSFUL_ACCESS_ACE_FLAG, "SUCCESSFUL_ACCESS_ACE_FLAG"},
    {FAILED_ACCESS_ACE_FLAG, "FAILED_ACCESS_ACE_FLAG"},
};

// Null for any type other than the four access kinds; callers use null to mean the entry is opaque
// and its mask and SID are unused.
const char* KindText(const CAce& ace)
{
    switch (ace.type) {
    case ACCESS_ALLOWED_ACE_TYPE: return "allow";
    case ACCESS_DENIED_ACE_TYPE: return "deny";
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE: return "allow-object";
    case ACCESS_DENIED_OBJECT_ACE_TYPE: return "deny-object";
    default: return nullptr;
    }
}

// Only the two DACL control bits reach the text listing, e.g. both set gives "protected,
// auto-inherited". A control word with neither gives an empty string, and ShowObject then prints
// no flags line.
std::string ControlText(std::uint16_t control)
{
    std::string text;
    auto add = [&text](const char* word) { text += (text.empty() ? "" : ", ") + std::string(word); };
    if (control & SE_DACL_PROTECTED)
        add("protected");
    if (control & SE_DACL_AUTO_INHERITED)
        add("auto-inherited");
    return text;
}

// Always eight zero-padded digits, e.g. 0x1200a9 becomes "0x001200a9"; the 16-byte buffer holds
// those 10 characters plus the terminator.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Writes names in table order, not bit order, testing each row separately; set bits absent from
// the table are dropped. A row with a null name, such as 0x20, is written as "0x20".
void WriteNames(CJsonWriter& json, std::uint32_t bits, const Named* names, std::size_t count)
{
    json.BeginArray();
    for (std::size_t i = 0; i < count; ++i) {
        if (!(bits & names[i].bit))
            continue;
        if (names[i].name) {
            json.String(names[i].name);
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "0x%02x", names[i].bit);
            json.String(text);
        }
    }
    json.EndArray();
}

// The account's name, or null when the SID maps to none.
void WriteAccount(CJsonWriter& json, const CAccountDirectory& accounts, const CSid& sid)
{
    std::string name;
    std::string domain;
    // A non-empty domain is joined to the name with a backslash, the same form AccountText
    // produces.
    if (accounts.LookupSid(sid, name, domain))
        json.String(domain.empty() ? name : domain + "\\" + name);
    else
        json.Null();
}

// Null for an absent owner or group. Otherwise the SID text is always written, even when account
// is null because the SID maps to no name.
void WriteParty(CJsonWriter& json, const CAccountDirectory& accounts, const std::optional<CSid>& sid)
{
    if (!sid) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("account");
    WriteAccount(json, accounts, *sid);
    json.Member("sid", sid->ToText());
    json.EndObject();
}

// Link is skipped by every caller with no output at all. NotNtfs is kept apart from Failed because
// Count marks the run differently for it and FailureText prints a fixed message for it.
enum class ReadResult { Read,
    Link,
    Failed,
    NotNtfs };

// descriptor is meaningful only when result is Read, and failure is filled for Failed and NotNtfs.
// The default of Failed means any return that sets no result reports a failure.
struct ObjectRead {
    ReadResult result = ReadResult::Failed;
    CSecurityDescriptor descriptor;
    CFailure failure;
};

constexpr const char* kNotNtfs = "Disk not NTFS format";

// An object's descriptor as --show and --effective read it.
ObjectRead ReadObject(const std::string& path)
{
    ObjectRead read;
    struct stat st { };
    // lstat looks at the link itself rather than its target. If lstat fails, control falls through
    // to the open, which then reports the error.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        read.result = ReadResult::Link;
        return read;
    }
    UniqueFd fd = OpenObject(path.c_str(), ObjectKind::Any);
    if (!fd.IsOpen()) {
        // errno from the failed open becomes the last error before LastFailure builds the failure.
        SetLastError(static_cast<std::uint32_t>(errno));
        read.failure = LastFailure("GetInfo(" + path + ") invalid handle");
        return read;
    }
    // The NTFS check comes after the open, so a path that cannot be opened reports the open error
    // rather than the NTFS message.
    if (!IsNtfs(path)) {
        read.result = ReadResult::NotNtfs;
        read.failure = {kNotNtfs, EOPNOTSUPP};
        return read;
    }
    std::vector<std::uint8_t> bytes;
    const char* attribute = kNtfsAclAttribute;
    const bool got = ReadDescriptor(fd.Get(), bytes, attribute);
    // The last error is set on both outcomes: 0 after a successful read, so no stale code remains.
    // The descriptor is parsed only when the read succeeded.
    SetLastError(got ? 0 : static_cast<std::uint32_t>(errno));
    auto descriptor = got ? CSecurityDescriptor::Parse(bytes) : std::nullopt;
    if (!descriptor) {
        // A read that succeeded but failed to parse is reported as EINVAL; a failed read keeps its
        // own errno.
        if (got)
            SetLastError(EINVAL);
        read.failure = LastFailure("GetInfo");
        return read;
    }
    read.result = ReadResult::Read;
    read.descriptor = std::move(*descriptor);
    return read;
}

// Marks the run for an object that could not be read.
void Count(const ObjectRead& read, CRun& run)
{
    // Link and Read results leave the run unchanged.
    if (read.result == ReadResult::NotNtfs)
        run.notStarted = true;
    else if (read.result == ReadResult::Failed)
        run.objectFailed = true;
}

// The text form of a failure to read.
std::string FailureText(const ObjectRead& read)
{
    // Callers print this directly after the "# file:" line and add no newline of their own.
    return read.result == ReadResult::NotNtfs ? std::string(kNotNtfs) + "\r\n" : read.failure.Text();
}

// Stands in the JSON array in place of the object's entry, keeping the path beside the error.
void WriteReadFailure(CJsonWriter& json, const std::string& path, const ObjectRead& read)
{
    json.BeginObject();
    json.Member("path", path);
    json.Key("error");
    WriteFailureJson(json, read.failure);
    json.EndObject();
}

// The account directories of the volumes met, each read once.
class CDirectories {
public:
    // The root is computed on every call. The first path on a root creates its directory through
    // ForVolume, and later paths on that root reuse it. The returned references stay valid because
    // std::map nodes do not move when new roots are inserted.
    const CAccountDirectory& For(const std::string& path)
    {
        const std::string root = VolumeRootOf(path);
        auto found = m_byRoot.find(root);
        if (found == m_byRoot.end())
            found = m_byRoot.emplace(root, CAccountDirectory::ForVolume(root)).first;
        return found->second;
    }

private:
    std::map<std::string, CAccountDirectory> m_byRoot;
};

// "R, X" for "RX".
std::string LetterList(const std::string& letters)
{
    // Empty input gives an empty string.
    std::string text;
    for (const char c : letters)
        text += (text.empty() ? "" : ", ") + std::string(1, c);
    return text;
}

// An entry in a sentence: "allow Everyone RX 0x001200a9".
std::string EntryWords(const CAce& ace, const CAccountDirectory& accounts)
{
    // Non-access kinds are called "other"; the letters are left out when the mask has none, but
    // the hex mask is always appended.
    const char* kind = KindText(ace);
    std::string text = std::string(kind ? kind : "other") + " " + AccountText(accounts, ace.sid);
    const std::string letters = MaskLetters(ace.mask);
    if (!letters.empty())
        text += " " + letters;
    return text + " " + Hex(ace.mask);
}

// The JSON "result" word; the empty string after the switch is reached only for a value outside
// the enum.
const char* ResultWord(CAccessReason::Kind kind)
{
    switch (kind) {
    case CAccessReason::Kind::Allowed: return "allowed";
    case CAccessReason::Kind::Denied: return "denied";
    case CAccessReason::Kind::NotAllowed: return "not allowed";
    case CAccessReason::Kind::NoEffect: return "no effect";
    case CAccessReason::Kind::NoDacl: return "no DACL";
    }
    return "";
}

// A reason as one line of words.
std::string ReasonText(const CAccessReason& reason, const std::vector<CAce>& entries,
    const CAccountDirectory& accounts)
{
    // reason.entries holds zero-based indexes into the DACL entries; they are shown 1-based.
    auto entry = [&](std::size_t i) {
        return std::to_string(i + 1) + " (" + EntryWords(entries[i], accounts) + ")";
    };
    std::string by;
    // Joins with commas and a final "and", e.g. indexes {0, 2, 3} give "1 (...), 3 (...) and 4
    // (...)", and two indexes give "1 (...) and 2 (...)".
    for (std::size_t k = 0; k < reason.entries.size(); ++k) {
        if (k > 0)
            by += k + 1 == reason.entries.size() ? " and " : ", ";
        by += entry(reason.entries[k]);
    }
    const std::string rights = LetterList(reason.rights);
    const std::string entryWord = reason.entries.size() == 1 ? "entry " : "entries ";
    // Allowed with no entries means the rights came from ownership alone. The NoEffect case calls
    // front(), so such a reason must name at least one entry.
    switch (reason.kind) {
    case CAccessReason::Kind::Allowed:
        if (reason.entries.empty())
            return rights + " allowed to the owner";
        return rights + " allowed by " + entryWord + by + (reason.owner ? " and to the owner" : "");
    case CAccessReason::Kind::Denied: return rights + " denied by " + entryWord + by;
    case CAccessReason::Kind::NotAllowed: return rights + " allowed by no entry";
    case CAccessReason::Kind::NoEffect:
        return "entry " + entry(reason.entries.front()) + " changes nothing: its rights were decided before";
    case CAccessReason::Kind::NoDacl: return rights + " allowed: the object has no DACL";
    }
    return rights;
}

// A mask with no letters shows as "-" so its column is never blank.
std::string LettersOrDash(std::uint32_t mask)
{
    const std::string letters = MaskLetters(mask);
    return letters.empty() ? "-" : letters;
}

void PrintEffective(const std::string& path, const std::string& accountName, const CSid& sid,
    const CSecurityDescriptor& descriptor, const CEffectiveAccess& access, const CAccountDirectory& accounts,
    std::FILE* out)
{
    std::fprintf(out, "# file: %s\n", path.c_str());
    const std::string sidText = sid.ToText();
    if (accountName == sidText)
        std::fprintf(out, "# account: %s\n", sidText.c_str());
    else
        std::fprintf(out, "# account: %s (%s)\n", accountName.c_str(), sidText.c_str());
    // width is the longest letter string of the three so the hex column lines up, e.g. "RWX", "-",
    // "RX" give a width of 3, and "-" is padded to "-  ".
    const std::pair<const char*, std::uint32_t> masks[] = {
        {"allowed:", access.allowed}, {"denied:", access.denied}, {"effective:", access.effective}};
    std::size_t width = 0;
    for (const auto& [label, mask] : masks)
        width = std::max(width, LettersOrDash(mask).size());
    for (const auto& [label, mask] : masks) {
        std::string letters = LettersOrDash(mask);
        letters.append(width - letters.size(), ' ');
        std::fprintf(out, "%-10s  %s  %s\n", label, letters.c_str(), Hex(mask).c_str());
    }
    // Used when there is no DACL so that entries is always a valid reference; ReasonText indexes
    // it only through reason.entries.
    static const std::vector<CAce> kNone;
    const std::vector<CAce>& entries = descriptor.m_dacl ? descriptor.m_dacl->m_entries : kNone;
    for (const CAccessReason& reason : access.because)
        std::fprintf(out, "%s\n", ReasonText(reason, entries, accounts).c_str());
    std::fputs("\n", out);
}

// Writes the three masks in hex, rights as the letters of the effective mask, and one because
// object per reason. Each reason carries its listed entries with 1-based positions and full entry
// data, the owner flag, and the same sentence the text form prints.
void WriteEffectiveJson(CJsonWriter& json, const std::string& path, const CSid& sid,
    const CSecurityDescriptor& descriptor, const CEffectiveAccess& access, const CAccountDirectory& accounts)
{
    static const std::vector<CAce> kNone;
    const std::vector<CAce>& entries = descriptor.m_dacl ? descriptor.m_dacl->m_entries : kNone;
    json.BeginObject();
    json.Member("path", path);
    json.Key("account");
    WriteAccount(json, accounts, sid);
    json.Member("sid", sid.ToText());
    json.Member("allowed", Hex(access.allowed));
    json.Member("denied", Hex(access.denied));
    json.Member("effective", Hex(access.effective));
    json.Member("rights", MaskLetters(access.effective));
    json.Key("because");
    json.BeginArray();
    for (const CAccessReason& reason : access.because) {
        json.BeginObject();
        json.Member("result", ResultWord(reason.kind));
        json.Member("rights", reason.rights);
        json.Key("entries");
        json.BeginArray();
        for (const std::size_t i : reason.entries) {
            json.BeginObject();
            json.Key("position");
            json.Number(i + 1);
            json.Key("entry");
            WriteEntryJson(json, entries[i], accounts);
            json.EndObject();
        }
        json.EndArray();
        json.Key("owner");
        json.Bool(reason.owner);
        json.Member("text", ReasonText(reason, entries, accounts));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

} // namespace

// Falls back to the SID's text when the directory has no name for it.
std::string AccountText(const CAccountDirectory& accounts, const CSid& sid)
{
    std::string name;
    std::string domain;
    if (!accounts.LookupSid(sid, name, domain))
        return sid.ToText();
    return domain.empty() ? name : domain + "\\" + name;
}

// Entries of other kinds print only their type number and opaque byte count. The name and rights
// are padded to the widths ShowObject measured so the columns line up.
std::string EntryText(const CAce& ace, const CAccountDirectory& accounts, std::size_t nameWidth,
    std::size_t rightsWidth)
{
    const char* kind = KindText(ace);
    if (!kind)
        return "type " + std::to_string(ace.type) + " (" + std::to_string(ace.opaque.size()) + " bytes, not shown)";
    std::string name = AccountText(accounts, ace.sid);
    if (name.size() < nameWidth)
        name.append(nameWidth - name.size(), ' ');
    std::string text = kind;
    // "deny" is padded to the length of "allow"; the two object kinds are longer and are not
    // padded, so their lines run wider.
    text.append(text.size() < 5 ? 5 - text.size() : 0, ' ');
    std::string rights = RightsText(ace.mask);
    if (rights.size() < rightsWidth)
        rights.append(rightsWidth - rights.size(), ' ');
    text += "  " + name + "  " + rights + "  " + Hex(ace.mask);
    const std::string flags = InheritanceText(ace.flags);
    if (!flags.empty())
        text += "  " + flags;
    return text;
}

// Every entry gets the same keys. Other kinds add aceType and write null for account, sid and mask
// and an empty string for rights, since their mask and SID are unused. Flags and the inherited
// flag are written for all kinds.
void WriteEntryJson(CJsonWriter& json, const CAce& ace, const CAccountDirectory& accounts)
{
    json.BeginObject();
    const char* kind = KindText(ace);
    json.Member("type", kind ? kind : "other");
    if (!kind) {
        json.Key("aceType");
        json.Number(ace.type);
    }
    json.Key("account");
    if (kind)
        WriteAccount(json, accounts, ace.sid);
    else
        json.Null();
    json.Key("sid");
    if (kind)
        json.String(ace.sid.ToText());
    else
        json.Null();
    json.Member("rights", kind ? MaskLetters(ace.mask) : std::string());
    json.Key("mask");
    if (kind)
        json.String(Hex(ace.mask));
    else
        json.Null();
    json.Key("flags");
    WriteNames(json, ace.flags, kAceFlagNames, std::size(kAceFlagNames));
    json.Key("inherited");
    json.Bool(ace.IsInherited());
    json.EndObject();
}

// Prints nothing at all for a link, not even the file header, and builds a fresh account directory
// on each call.
void ShowObject(const std::string& path, CRun& run, std::FILE* out)
{
    const ObjectRead read = ReadObject(path);
    if (read.result == ReadResult::Link)
        return;
    std::fprintf(out, "# file: %s\n", path.c_str());
    if (read.result != ReadResult::Read) {
        std::fputs(FailureText(read).c_str(), out);
        Count(read, run);
        return;
    }
    const CSecurityDescriptor& descriptor = read.descriptor;
    const CAccountDirectory accounts = CAccountDirectory::ForVolume(VolumeRootOf(path));
    auto party = [&accounts](const std::optional<CSid>& sid) {
        return sid ? AccountText(accounts, *sid) : std::string("(none)");
    };
    std::fprintf(out, "# owner: %s\n# group: %s\n", party(descriptor.m_owner).c_str(),
        party(descriptor.m_group).c_str());
    const std::string control = ControlText(descriptor.m_control);
    if (!control.empty())
        std::fprintf(out, "# flags: %s\n", control.c_str());
    // An absent DACL, whether none or null, grants everyone access, while an empty list grants no
    // one. The empty case falls through, the loops do nothing, and only the closing blank line
    // follows.
    if (!descriptor.m_dacl) {
        std::fputs("(no DACL: full access for everyone)\n\n", out);
        return;
    }
    const auto& entries = descriptor.m_dacl->m_entries;
    if (entries.empty())
        std::fputs("(empty DACL: no access for anyone)\n", out);
    // Widths are measured over access kinds only, because other kinds print without name or rights
    // columns.
    std::size_t nameWidth = 0;
    std::size_t rightsWidth = 0;
    for (const CAce& ace : entries) {
        if (KindText(ace)) {
            nameWidth = std::max(nameWidth, AccountText(accounts, ace.sid).size());
            rightsWidth = std::max(rightsWidth, RightsText(ace.mask).size());
        }
    }
    for (const CAce& ace : entries)
        std::fprintf(out, "%s\n", EntryText(ace, accounts, nameWidth, rightsWidth).c_str());
    std::fputs("\n", out);
}

// Writes one array for all paths. On interrupt it still closes the array and finishes the writer,
// so the output stays a whole JSON value. entries is null when there is no DACL and [] when the
// DACL is empty.
void ShowObjectsJson(const std::vector<std::string>& paths, CRun& run, std::FILE* out)
{
    CJsonWriter json(out);
    CDirectories directories;
    json.BeginArray();
    for (const std::string& path : paths) {
        if (run.Interrupted())
            break;
        const ObjectRead read = ReadObject(path);
        if (read.result == ReadResult::Link)
            continue;
        if (read.result != ReadResult::Read) {
            WriteReadFailure(json, path, read);
            Count(read, run);
            continue;
        }
        const CSecurityDescriptor& descriptor = read.descriptor;
        const CAccountDirectory& accounts = directories.For(path);
        json.BeginObject();
        json.Member("path", path);
        json.Key("owner");
        WriteParty(json, accounts, descriptor.m_owner);
        json.Key("group");
        WriteParty(json, accounts, descriptor.m_group);
        json.Key("control");
        WriteNames(json, descriptor.m_control, kControlNames, std::size(kControlNames));
        json.Key("entries");
        if (descriptor.m_dacl) {
            json.BeginArray();
            for (const CAce& ace : descriptor.m_dacl->m_entries)
                WriteEntryJson(json, ace, accounts);
            json.EndArray();
        } else {
            json.Null();
        }
        json.EndObject();
    }
    json.EndArray();
    json.Finish();
}

// Returns false only when the account is unknown on some NTFS volume a path is on. Objects that
// fail to read are reported and marked on run, and the call still returns true.
bool ShowEffective(const std::string& account, const std::vector<std::string>& paths, bool json, CRun& run,
    std::FILE* out)
{
    // The account first, on every NTFS volume a path is on: nothing is read for a
    // name that is not an account there. A path on no NTFS volume is told so
    // below, whatever the name.
    CDirectories directories;
    for (const std::string& path : paths) {
        if (!IsNtfs(path))
            continue;
        CSid sid;
        // The directory created here is cached and reused by the second loop.
        const std::uint32_t code = directories.For(path).LookupName(SplitAccountName(account), sid);
        if (code != 0) {
            std::fprintf(out, "Unknown account: %s (rc=%u)\n%s\n", account.c_str(), code, ErrorMessage(code).c_str());
            return false;
        }
    }

    CJsonWriter writer(out);
    // A single path yields a bare object rather than an array. If that path was a link or the run
    // was interrupted, null is written instead, so the output is still a JSON value.
    const bool list = paths.size() > 1;
    if (json && list)
        writer.BeginArray();
    bool wrote = false;
    for (const std::string& path : paths) {
        if (run.Interrupted())
            break;
        const ObjectRead read = ReadObject(path);
        if (read.result == ReadResult::Link)
            continue;
        if (read.result != ReadResult::Read) {
            if (json)
                WriteReadFailure(writer, path, read);
            else
                std::fprintf(out, "# file: %s\n%s", path.c_str(), FailureText(read).c_str());
            Count(read, run);
            wrote = true;
            continue;
        }
        const CAccountDirectory& accounts = directories.For(path);
        CSid sid;
        // The result is not checked: a Read result means IsNtfs held for this path, and the first
        // loop already confirmed the name resolves on that volume.
        accounts.LookupName(SplitAccountName(account), sid);
        const CEffectiveAccess access = EvaluateAccess(read.descriptor, AccountSids(accounts, sid));
        if (json)
            WriteEffectiveJson(writer, path, sid, read.descriptor, access, accounts);
        else
            PrintEffective(path, AccountText(accounts, sid), sid, read.descriptor, access, accounts, out);
        wrote = true;
    }
    if (json) {
        if (list)
            writer.EndArray();
        else if (!wrote)
            writer.Null();
        writer.Finish();
    }
    return true;
}

} // namespace permix
