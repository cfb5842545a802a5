/*
 * Reads and writes an object's NT security descriptor as an extended attribute, through the
 * /proc/self/fd path of an open O_PATH descriptor. The getxattr and setxattr pair is held in
 * g_ops, which ScopedXattrOps replaces for its lifetime and then restores. ReadDescriptor and
 * WriteDescriptor go through g_ops. OpenObject opens without following links and checks the
 * object's kind, and UniqueFd owns the descriptor it returns.
 */
#include "permix/xattrio.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace permix {
namespace {

ssize_t SystemGet(const char* path, const char* name, void* value, std::size_t size)
{
    return ::getxattr(path, name, value, size);
}

int SystemSet(const char* path, const char* name, const void* value, std::size_t size, int flags)
{
    return ::setxattr(path, name, value, size, flags);
}

// The one replaceable seam; only ScopedXattrOps changes it.
XattrOps g_ops {&SystemGet, &SystemSet};

std::string FdPath(int fd)
{
    // Naming the descriptor through /proc keeps the attribute calls on the object already opened
    // and checked, instead of looking the path up again.
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

const XattrOps& CurrentXattrOps()
{
    return g_ops;
}

// The previous pair is saved, so nested scopes restore in reverse order.
ScopedXattrOps::ScopedXattrOps(const XattrOps& ops)
    : m_previous(g_ops)
{
    g_ops = ops;
}

ScopedXattrOps::~ScopedXattrOps()
{
    g_ops = m_previous;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_fd = other.Release();
    }
    return *this;
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset()
{
    if (m_fd >= 0) {
        // errno is kept across close, so a Reset after a failed call leaves that call's cause in
        // place.
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
        m_fd = -1;
    }
}

UniqueFd OpenObject(const char* path, ObjectKind kind, struct stat* info)
{
    // With O_PATH and O_NOFOLLOW a link opens as itself, so the S_ISLNK test can refuse it with
    // ELOOP.
    UniqueFd fd(::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen())
        return fd;
    struct stat st { };
    if (::fstat(fd.Get(), &st) != 0) {
        fd.Reset();
        return fd;
    }
    int refusal = 0;
    if (S_ISLNK(st.st_mode))
        refusal = ELOOP;
    else if (kind == ObjectKind::File && S_ISDIR(st.st_mode))
        refusal = EISDIR;
    else if (kind == ObjectKind::Folder && !S_ISDIR(st.st_mode))
        refusal = ENOTDIR;
    if (refusal != 0) {
        fd.Reset();
        // errno is set after Reset, so the caller gets a closed UniqueFd with the refusal as its
        // cause.
        errno = refusal;
    } else if (info) {
        *info = st;
    }
    return fd;
}

bool ReadDescriptor(int fd, std::vector<std::uint8_t>& bytes, const char*& attribute)
{
    const std::string path = FdPath(fd);
    attribute = kNtfsAclAttribute;
    {
        // No attribute value is larger than XATTR_SIZE_MAX; the buffer is reused.
        constexpr std::size_t kLargest = 65536;
        thread_local const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kLargest]);
        // The first try reads into a reusable 64 KiB buffer. On EOPNOTSUPP the ntfs3 attribute is
        // tried instead, and if that fails for a reason other than size, errno goes back to the
        // first failure.
        ssize_t got = g_ops.get(path.c_str(), attribute, buffer.get(), kLargest);
        if (got < 0 && errno == EOPNOTSUPP) {
            const int saved = errno;
            got = g_ops.get(path.c_str(), kNtfs3SecurityAttribute, buffer.get(), kLargest);
            if (got < 0 && errno != ERANGE && errno != EIO) {
                errno = saved; // the answer for the attribute ntfs-3g volumes have
                return false;
            }
            // attribute tells the caller which name answered, so WriteDescriptor can be given the
            // same name.
            attribute = kNtfs3SecurityAttribute;
        }
        if (got >= 0) {
            bytes.assign(buffer.get(), buffer.get() + got);
            return true;
        }
        if (errno != ERANGE && errno != EIO)
            return false;
    }
    constexpr int kAttempts = 4;
    // The fallback asks for the size, allocates it and reads. It tries up to four times in case
    // the value grows in between, then gives up.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ssize_t size = g_ops.get(path.c_str(), attribute, nullptr, 0);
        if (size < 0)
            return false;
        bytes.assign(static_cast<std::size_t>(size), 0);
        const ssize_t got = g_ops.get(path.c_str(), attribute, bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        // The descriptor changed size between the two calls: ask again.
        if (errno != ERANGE && errno != EIO)
            return false;
    }
    return false;
}

bool WriteDescriptor(int fd, const std::vector<std::uint8_t>& bytes, const char* attribute)
{
    const std::string path = FdPath(fd);
    // Flags 0 create the attribute or replace it.
    return g_ops.set(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

} // namespace permix
