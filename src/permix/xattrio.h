// Reading and writing a file's whole NT security descriptor through ntfs-3g's
// extended attribute "system.ntfs_acl".
//
// Objects are held by O_PATH descriptors opened without following symbolic links,
// so neither a link nor a special file is ever opened for reading; the attribute
// calls reach the object through /proc/self/fd. Every attribute call goes through
// XattrOps, which a test may replace to inject failures such as ntfs-3g's EIO on a
// short buffer or its EINVAL on a descriptor it refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace permix {

inline constexpr const char* kNtfsAclAttribute = "system.ntfs_acl";
// The same self-relative descriptor as the kernel's ntfs3 driver names it.
inline constexpr const char* kNtfs3SecurityAttribute = "system.ntfs_security";

struct XattrOps {
    ssize_t (*get)(const char* path, const char* name, void* value, std::size_t size);
    int (*set)(const char* path, const char* name, const void* value, std::size_t size, int flags);
};

// The calls in use; the system's getxattr and setxattr unless a test replaced them.
const XattrOps& CurrentXattrOps();

// Replaces the calls while it lives.
class ScopedXattrOps {
public:
    explicit ScopedXattrOps(const XattrOps& ops);
    ~ScopedXattrOps();
    ScopedXattrOps(const ScopedXattrOps&) = delete;
    ScopedXattrOps& operator=(const ScopedXattrOps&) = delete;

private:
    XattrOps m_previous;
};

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.Release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Reset();

private:
    int m_fd = -1;
};

enum class ObjectKind { File,
    Folder,
    Any };

// Opens path as an O_PATH descriptor without following a final symbolic link.
// Fails with ELOOP on a link, EISDIR for a folder asked as a file, ENOTDIR for a
// file asked as a folder. errno tells why when the answer is not open. What the
// object is goes to info when given.
UniqueFd OpenObject(const char* path, ObjectKind kind, struct stat* info = nullptr);

// The descriptor's bytes and the attribute that held them (ntfs-3g's, or ntfs3's
// when the file system does not know ntfs-3g's); false with errno set on failure.
// The first read offers a buffer of the largest size an attribute value can have,
// so one call to the file system usually does; when it fails as a short buffer
// does (ntfs-3g answers EIO, not ERANGE), the size is asked first and the read is
// retried a bounded number of times in case the descriptor grows meanwhile.
bool ReadDescriptor(int fd, std::vector<std::uint8_t>& bytes, const char*& attribute);

// Writes bytes as the object's whole descriptor to the attribute it was read
// from; false with errno set.
bool WriteDescriptor(int fd, const std::vector<std::uint8_t>& bytes, const char* attribute);

} // namespace permix
