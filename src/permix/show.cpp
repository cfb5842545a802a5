#include "permix/show.h"

#include "permix/lasterror.h"
#include "permix/ntfslayout.h"
#include "permix/sddl.h"
#include "permix/volume.h"
#include "permix/xattrio.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace permix {
namespace {

const char* KindText(const CAce& ace)
{
    switch (ace.type) {
    case layout::ACCESS_ALLOWED_ACE_TYPE: return "allow";
    case layout::ACCESS_DENIED_ACE_TYPE: return "deny";
    case layout::ACCESS_ALLOWED_OBJECT_ACE_TYPE: return "allow-object";
    case layout::ACCESS_DENIED_OBJECT_ACE_TYPE: return "deny-object";
    default: return nullptr;
    }
}

std::string ControlText(std::uint16_t control)
{
    std::string text;
    auto add = [&text](const char* word) { text += (text.empty() ? "" : ", ") + std::string(word); };
    if (control & layout::SE_DACL_PROTECTED)
        add("protected");
    if (control & layout::SE_DACL_AUTO_INHERITED)
        add("auto-inherited");
    return text;
}

} // namespace

std::string AccountText(const CAccountDirectory& accounts, const CSid& sid)
{
    std::string name;
    std::string domain;
    if (!accounts.LookupSid(sid, name, domain))
        return sid.ToText();
    return domain.empty() ? name : domain + "\\" + name;
}

std::string EntryText(const CAce& ace, const CAccountDirectory& accounts, std::size_t nameWidth,
    std::size_t rightsWidth)
{
    const char* kind = KindText(ace);
    if (!kind)
        return "type " + std::to_string(ace.type) + " (" + std::to_string(ace.opaque.size()) + " bytes, not shown)";
    std::string name = AccountText(accounts, ace.sid);
    if (name.size() < nameWidth)
        name.append(nameWidth - name.size(), ' ');
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%08x", ace.mask);
    std::string text = kind;
    text.append(text.size() < 5 ? 5 - text.size() : 0, ' ');
    std::string rights = RightsText(ace.mask);
    if (rights.size() < rightsWidth)
        rights.append(rightsWidth - rights.size(), ' ');
    text += "  " + name + "  " + rights + "  " + mask;
    const std::string flags = InheritanceText(ace.flags);
    if (!flags.empty())
        text += "  " + flags;
    return text;
}

void ShowObject(const std::string& path, CRun& run, std::FILE* out)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return;
    std::fprintf(out, "# file: %s\n", path.c_str());
    UniqueFd fd = OpenObject(path.c_str(), ObjectKind::Any);
    if (!fd.IsOpen()) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("GetInfo(" + path + ") invalid handle").c_str(), out);
        run.objectFailed = true;
        return;
    }
    if (!IsNtfs(path)) {
        std::fputs("Disk not NTFS format\r\n", out);
        run.notStarted = true;
        return;
    }
    std::vector<std::uint8_t> bytes;
    const char* attribute = kNtfsAclAttribute;
    const bool read = ReadDescriptor(fd.Get(), bytes, attribute);
    SetLastError(read ? 0 : static_cast<std::uint32_t>(errno));
    const auto descriptor = read ? CSecurityDescriptor::Parse(bytes) : std::nullopt;
    if (!descriptor) {
        if (read)
            SetLastError(EINVAL);
        std::fputs(FormatError("GetInfo").c_str(), out);
        run.objectFailed = true;
        return;
    }
    const CAccountDirectory accounts = CAccountDirectory::ForVolume(VolumeRootOf(path));
    auto party = [&accounts](const std::optional<CSid>& sid) {
        return sid ? AccountText(accounts, *sid) : std::string("(none)");
    };
    std::fprintf(out, "# owner: %s\n# group: %s\n", party(descriptor->m_owner).c_str(),
        party(descriptor->m_group).c_str());
    const std::string control = ControlText(descriptor->m_control);
    if (!control.empty())
        std::fprintf(out, "# flags: %s\n", control.c_str());
    if (!descriptor->m_dacl) {
        std::fputs("(no DACL: full access for everyone)\n\n", out);
        return;
    }
    const auto& entries = descriptor->m_dacl->m_entries;
    if (entries.empty())
        std::fputs("(empty DACL: no access for anyone)\n", out);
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

} // namespace permix
