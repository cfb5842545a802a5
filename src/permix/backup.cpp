/*
 * Writes and reads backup files of security descriptors, one line per object: the escaped absolute
 * path, the descriptor as SDDL for reading by eye, and its bytes in hex. CBackup::Create makes the
 * folder, opens a new file and writes a header naming the restore command. Record appends one line
 * per descriptor and keeps the file whole when a write fails. Finish syncs the file, or deletes it
 * when nothing was recorded, and the destructor calls it for a file still open. ReadBackup parses
 * such a file back, using only the path and hex fields.
 */
#include "permix/backup.h"

#include "permix/sddl.h"
#include "permix/securitydescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace permix {
namespace {

// Backslash, tab, newline, carriage return and other control bytes become escapes, so an escaped
// path holds no tab or newline to break the line's fields. A tab becomes \t and byte 0x01 becomes
// \x01; bytes from 0x80 up pass unchanged.
std::string EscapePath(const std::string& path)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses EscapePath; a trailing backslash, an unknown escape, or \x without two hex digits fails
// the whole path.
bool UnescapePath(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            // The two digits sit at i + 1 and i + 2, so the text must be longer than i + 2.
            if (i + 2 >= text.size())
                return false;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Repeats short writes until all of text is out and retries after EINTR; a write that returns 0 is
// reported as EIO, so a failure always leaves errno set.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// mkdir -p, the folders made private to the user.
bool MakeFolders(const std::string& folder)
{
    std::string path;
    std::size_t at = 0;
    // Each prefix ending before a slash is made in turn, then the whole path: "/a/b" makes "/a"
    // and then "/a/b", skipping the empty prefix before the leading slash.
    while (at <= folder.size()) {
        const std::size_t slash = folder.find('/', at);
        path = folder.substr(0, slash);
        at = slash == std::string::npos ? folder.size() + 1 : slash + 1;
        if (path.empty())
            continue;
        // EEXIST also comes from a file in the way, hence the stat below. Only newly made folders
        // get mode 0700 (less the umask); existing ones keep theirs.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// Uses HOME when it is set and not empty, else the password entry of the real user, else "/".
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return "/";
}

} // namespace

std::string BackupFolder()
{
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/permix";
    return HomeFolder() + "/.local/state/permix";
}

std::string BackupLine(const std::string& absolutePath, std::span<const std::uint8_t> bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string line = EscapePath(absolutePath);
    line += '\t';
    const auto descriptor = CSecurityDescriptor::Parse(bytes);
    // A descriptor that does not parse still keeps its bytes, with "?" in the SDDL field, which
    // ReadBackup never reads.
    line += descriptor ? ToSddl(*descriptor) : std::string("?");
    line += '\t';
    line.reserve(line.size() + 2 * bytes.size() + 1);
    // Two lowercase digits per byte: bytes 01 A0 give "01a0".
    for (const std::uint8_t byte : bytes) {
        line += kHex[byte >> 4];
        line += kHex[byte & 0xF];
    }
    line += '\n';
    return line;
}

CBackup::~CBackup()
{
    if (m_fd.IsOpen())
        Finish();
}

bool CBackup::Create(const std::string& folder, const std::string& commandLine)
{
    m_path = folder;
    if (!MakeFolders(folder))
        return false;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return false;
    m_cwd = cwd;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    constexpr int kNames = 100;
    // Names go stamp.txt, stamp_2.txt, up to stamp_100.txt. O_EXCL leaves an existing file
    // untouched and moves on to the next name, while any other error stops the search.
    for (int n = 1; n <= kNames; ++n) {
        m_path = folder + "/" + stamp + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".txt";
        m_fd = UniqueFd(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (m_fd.IsOpen() || errno != EEXIST)
            break;
    }
    if (!m_fd.IsOpen())
        return false;
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    const std::string header = "# permix backup, undo with: permix --restore " + m_path + "\n# " + when + " in "
        + EscapePath(m_cwd) + ": " + EscapePath(commandLine) + "\n";
    // m_size counts the bytes known to be in the file; Record truncates back to it when a line
    // fails part way.
    m_size = static_cast<off_t>(header.size());
    if (!WriteAll(m_fd.Get(), header)) {
        const int saved = errno;
        // A file without its header is removed, and errno is kept from the failed write.
        m_fd.Reset();
        ::unlink(m_path.c_str());
        errno = saved;
        return false;
    }
    return true;
}

bool CBackup::Record(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (!m_fd.IsOpen()) {
        errno = EBADF;
        return false;
    }
    // Relative paths are made absolute against the working directory captured in Create, so a
    // later change of directory does not alter the records.
    const std::string absolute = !path.empty() && path[0] == '/' ? path : m_cwd + "/" + path;
    const std::string line = BackupLine(absolute, bytes);
    if (!WriteAll(m_fd.Get(), line)) {
        const int saved = errno;
        // Truncating to m_size drops any partial line, and the seek puts the next write at the new
        // end; the caller sees the write's errno.
        if (::ftruncate(m_fd.Get(), m_size) == 0)
            ::lseek(m_fd.Get(), m_size, SEEK_SET);
        errno = saved;
        return false;
    }
    m_size += static_cast<off_t>(line.size());
    ++m_records;
    return true;
}

bool CBackup::Finish()
{
    if (!m_fd.IsOpen())
        return true;
    // An empty backup would undo nothing, so it is deleted.
    if (m_records == 0) {
        m_fd.Reset();
        ::unlink(m_path.c_str());
        return true;
    }
    // errno is saved across closing the descriptor, so the caller sees the fdatasync failure.
    const bool synced = ::fdatasync(m_fd.Get()) == 0;
    const int saved = errno;
    m_fd.Reset();
    errno = saved;
    return synced;
}

std::optional<std::vector<BackupRecord>> ReadBackup(const std::string& file, std::string& why)
{
    // errno is cleared first so a failed open that left no errno can be noticed; that case reports
    // EIO.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno == 0)
            errno = EIO;
        why = "cannot be read";
        return std::nullopt;
    }
    // Every refusal below is of the file's contents.
    auto refuse = [&why](std::string reason) {
        why = std::move(reason);
        errno = EINVAL;
        return std::nullopt;
    };
    std::vector<BackupRecord> records;
    std::string line;
    // Line numbers count every line, blank and comment lines included, so they match the file as
    // an editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(number);
        // The path ends at the first tab and the hex starts after the last, so the SDDL between
        // them is never read; a line needs at least two tabs.
        const std::size_t first = line.find('\t');
        const std::size_t last = line.rfind('\t');
        BackupRecord record;
        if (first == std::string::npos || first == last || !UnescapePath(line.substr(0, first), record.path)
            || record.path.empty() || record.path[0] != '/') {
            return refuse(where + ": no absolute path and descriptor");
        }
        const std::string_view hex = std::string_view(line).substr(last + 1);
        if (hex.size() % 2 != 0) {
            return refuse(where + ": odd number of hex digits");
        }
        record.bytes.reserve(hex.size() / 2);
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexDigit(hex[i]);
            const int low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0) {
                return refuse(where + ": not a hex digit");
            }
            record.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        std::string reason;
        // The bytes must parse as a descriptor; one bad line refuses the whole file, and no
        // records are returned.
        if (!CSecurityDescriptor::Parse(record.bytes, &reason)) {
            return refuse(where + ": " + reason);
        }
        records.push_back(std::move(record));
    }
    // bad() tells a read error apart from the normal end of file that also stops getline.
    if (in.bad()) {
        why = "cannot be read";
        errno = EIO;
        return std::nullopt;
    }
    return records;
}

} // namespace permix
