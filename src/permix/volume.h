// Volume information and the process's privileges.
#pragma once

#include <string>
#include <sys/types.h>

namespace permix {

// The folder part of a pattern: up to and including its last "/", empty when it
// has none. "data/sub/*.txt" gives "data/sub/", "/x" gives "/".
std::string FolderPart(const std::string& pattern);

// The nearest existing folder that holds the pattern's objects: its folder part
// (the current folder for a pattern without one) or, when that does not exist, the
// nearest existing folder above it.
std::string ExistingFolderOf(const std::string& pattern);

// True when the volume holding the pattern's folder is NTFS: it exposes NT
// security descriptors ("system.ntfs_acl", as ntfs-3g does, mounted as "fuse" for
// an image or "fuseblk" for a disk) or the mount table names the kernel's "ntfs3"
// driver. A pattern naming the root folder of such a volume ("/mnt/win" after its
// trailing "/" is removed) counts as on that volume, though its folder part is not.
bool IsNtfs(const std::string& pattern);

// The device of the volume that IsNtfs decides on for the pattern: the one a run
// on the pattern starts on. False when it cannot be had.
bool VolumeDeviceOf(const std::string& pattern, dev_t& device);

// The mount point of the file system holding the pattern's folder, empty when
// unknown. The volume's ntfs-3g user mapping lives below it.
std::string VolumeRootOf(const std::string& pattern);

// "SeSecurityPrivilege" is held when the process may change the access lists of
// files it does not own: the capability CAP_FOWNER in its effective set (root has
// it). Other names fail with ERROR_NO_SUCH_PRIVILEGE. The last error tells why on
// failure.
bool EnableNamedPrivilege(const std::string& name);

} // namespace permix
