/*
 * Answers questions about the volume holding a pattern's objects: its nearest existing folder,
 * whether it is NTFS, its device and its mount point. It also answers whether the process holds
 * the capability that EnableNamedPrivilege checks for "SeSecurityPrivilege". The volume questions
 * go through DecidingFolder, which picks the folder (or the pattern itself) to ask about.
 * FindMount then matches that folder against /proc/self/mountinfo by device and longest
 * mount-point prefix.
 */
#include "permix/volume.h"

#include "permix/lasterror.h"
#include "permix/xattrio.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace permix {
namespace {

struct MountEntry {
    std::string mountPoint;
    std::string root;
    std::string fsType;
};

// Undoes the octal escapes (\040 for a space) of /proc/self/mountinfo.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The mount of the file system holding folder: the entry with the folder's device
// whose mount point is the longest prefix of the folder's real path.
bool FindMount(const std::string& folder, MountEntry& found)
{
    struct stat st { };
    // stat and realpath both follow links, so mount points are compared with the resolved path.
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real))
        return false;
    const std::string realPath = real;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    std::size_t best = 0;
    bool any = false;
    while (std::getline(table, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, word;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options))
            continue;
        // The optional fields are skipped up to the "-" separator; the file system type comes
        // after it.
        while (fields >> word && word != "-") {
        }
        std::string type;
        fields >> type;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        // Only entries for the folder's device count. Several can share a device, and the prefix
        // test then chooses among them.
        if (makedev(major, minor) != st.st_dev)
            continue;
        mountPoint = Unescape(mountPoint);
        // The prefix must end at a "/" boundary: "/mnt/win" matches "/mnt/win/a" but not
        // "/mnt/windows".
        const bool prefix = mountPoint == "/"
            || (realPath.compare(0, mountPoint.size(), mountPoint) == 0
                && (realPath.size() == mountPoint.size() || realPath[mountPoint.size()] == '/'));
        // ">=" lets a later line with an equally long mount point replace an earlier one.
        if (prefix && (!any || mountPoint.size() >= best)) {
            found = {mountPoint, Unescape(root), type};
            best = mountPoint.size();
            any = true;
        }
    }
    return any;
}

} // namespace

std::string FolderPart(const std::string& pattern)
{
    const std::size_t slash = pattern.rfind('/');
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

std::string ExistingFolderOf(const std::string& pattern)
{
    // Trailing slashes are trimmed and the folder part is taken again at each step. For a missing
    // "a/b/", the search goes "a/b/", then "a/", then ".". An absolute path that is trimmed to
    // nothing answers "/".
    std::string folder = FolderPart(pattern);
    while (!folder.empty()) {
        struct stat st { };
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder;
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        if (folder.empty())
            return "/";
        folder = FolderPart(folder);
    }
    return ".";
}

namespace {

bool FolderIsNtfs(const std::string& folder)
{
    // A positive size for the ntfs-3g attribute is enough; otherwise the mount table must name
    // ntfs3.
    if (::getxattr(folder.c_str(), kNtfsAclAttribute, nullptr, 0) > 0)
        return true;
    MountEntry mount;
    return FindMount(folder, mount) && mount.fsType == "ntfs3";
}

// The folder whose volume decides: the pattern's folder, or the pattern itself when
// it names the root of an NTFS volume mounted on another file system ("/mnt/win/").
std::string DecidingFolder(const std::string& pattern)
{
    const std::string folder = ExistingFolderOf(pattern);
    if (FolderIsNtfs(folder))
        return folder;
    struct stat st { };
    // lstat does not follow links, so a link to a folder does not count as a volume root.
    if (!pattern.empty() && ::lstat(pattern.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && FolderIsNtfs(pattern))
        return pattern;
    return folder;
}

} // namespace

bool IsNtfs(const std::string& pattern)
{
    return FolderIsNtfs(DecidingFolder(pattern));
}

bool VolumeDeviceOf(const std::string& pattern, dev_t& device)
{
    struct stat st { };
    if (::stat(DecidingFolder(pattern).c_str(), &st) != 0)
        return false;
    device = st.st_dev;
    return true;
}

std::string VolumeRootOf(const std::string& pattern)
{
    MountEntry mount;
    // A root other than "/" means the mount shows only part of its file system, so its mount point
    // is not the volume root and the answer is empty.
    if (!FindMount(DecidingFolder(pattern), mount) || mount.root != "/")
        return {};
    return mount.mountPoint;
}

bool EnableNamedPrivilege(const std::string& name)
{
    if (name != "SeSecurityPrivilege") {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return false;
    }
    // Version 3 with pid 0 asks about the calling process. CAP_FOWNER is found by word (bit / 32)
    // and by bit (bit % 32) in the data array.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        SetLastError(static_cast<std::uint32_t>(errno));
        return false;
    }
    const bool held = (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
    // The last error is 0 when the capability is held and EPERM when it is not, so a caller can
    // report the cause.
    SetLastError(held ? 0 : EPERM);
    return held;
}

} // namespace permix
