/*
 * Matches names against Windows wildcards and collects a folder's matching entries in one pass.
 * MatchWildcard decodes pattern and name to code points and applies the ".*" and trailing-dot
 * rules before Glob compares them case-folded. FindAll reads the whole folder into m_entries and
 * closes it. FindNext then makes each entry in turn m_pCurrent, which the Is and Get accessors
 * read.
 */
#include "permix/filefind.h"

#include "permix/lasterror.h"
#include "permix/volume.h"

#include <cerrno>
#include <clocale>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

namespace permix {
namespace {

// Decodes UTF-8 into code points; a byte that starts no valid sequence stands for
// itself, so any name can be matched.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 1 for ASCII, 2 to 4 for a multibyte lead, 0 for a
        // continuation or other byte.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
            : (lead >> 4) == 0xE                          ? 3
            : (lead >> 3) == 0x1E                         ? 4
                                                          : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F)
            : length == 3                              ? (lead & 0x0F)
                                                       : (lead & 0x07);
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A bad lead, a sequence cut off by the end or a missing continuation byte yields one code
        // point equal to the byte. A lone 0x80 becomes U+0080, and decoding resumes at the next
        // byte.
        if (!valid) {
            out += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// NTFS compares names through its own upper-case table, whatever the user's
// locale; the C.UTF-8 locale's table stands in for it.
char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    // Created once, on the first non-ASCII character; without that locale, non-ASCII characters
    // compare exactly.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!unicode)
        return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
}

// Plain "*" and "?" matching, iterative with one backtrack point.
bool Glob(const std::u32string& pattern, const std::u32string& name)
{
    std::size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty rest.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    std::u32string p = Decode(pattern);
    const std::u32string n = Decode(name);
    // The name is first tried against the pattern without ".*", so "*.*" also matches names
    // without a dot.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, U".*") == 0 && Glob(p.substr(0, p.size() - 2), n))
        return true;
    // "." and ".." stay as they are, so "..." is cut only to "..".
    while (!p.empty() && p.back() == U'.' && p != U"." && p != U"..")
        p.pop_back();
    return Glob(p, n);
}

int CMyFileFind::FindAll(const std::string& pattern)
{
    m_entries.clear();
    m_pCurrent = nullptr;
    m_nIndex = 0;
    m_strRoot = FolderPart(pattern);
    const std::string name = pattern.substr(m_strRoot.size());

    DIR* dir = ::opendir(m_strRoot.empty() ? "." : m_strRoot.c_str());
    if (!dir) {
        SetLastError(static_cast<std::uint32_t>(errno));
        return 0;
    }
    int failure = 0;
    while (true) {
        // Cleared so a null from readdir tells the end (errno 0) from a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        if (!MatchWildcard(name, entry->d_name))
            continue;
        auto data = std::make_unique<FindData>();
        data->name = entry->d_name;
        // A folder's identity tells a mount point, or a folder met before. Files are
        // not asked here: that would cost a call to the file system per file, and
        // the walk learns what a file is when it opens it.
        struct stat st { };
        const bool ask = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
        // Links are not followed, so a link to a folder is identified as a link. When fstatat
        // fails, d_type decides, and DT_UNKNOWN then counts as neither.
        data->identified = ask && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (data->identified) {
            data->isDirectory = S_ISDIR(st.st_mode);
            data->isLink = S_ISLNK(st.st_mode);
            data->device = st.st_dev;
            data->inode = st.st_ino;
        } else {
            data->isDirectory = entry->d_type == DT_DIR;
            data->isLink = entry->d_type == DT_LNK;
        }
        m_entries.push_back(std::move(data));
    }
    ::closedir(dir);
    // A read error discards what was collected, so no partial folder is handed out.
    if (failure != 0) {
        m_entries.clear();
        SetLastError(static_cast<std::uint32_t>(failure));
        return 0;
    }
    if (m_entries.empty()) {
        SetLastError(ENOENT);
        return 0;
    }
    SetLastError(0);
    return 1;
}

int CMyFileFind::FindNext()
{
    if (m_nIndex >= m_entries.size()) {
        SetLastError(ENOENT);
        return 0;
    }
    // After the last entry, m_pCurrent keeps pointing at the last one.
    m_pCurrent = m_entries[m_nIndex++].get();
    SetLastError(0);
    return 1;
}

bool CMyFileFind::IsDots() const
{
    return m_pCurrent && m_pCurrent->isDirectory && (m_pCurrent->name == "." || m_pCurrent->name == "..");
}

bool CMyFileFind::IsDirectory() const
{
    return m_pCurrent && m_pCurrent->isDirectory;
}

bool CMyFileFind::IsLink() const
{
    return m_pCurrent && m_pCurrent->isLink;
}

std::string CMyFileFind::GetFileName() const
{
    return m_pCurrent ? m_pCurrent->name : std::string();
}

std::string CMyFileFind::GetFilePath() const
{
    // With no current entry this is the folder part alone.
    return m_strRoot + GetFileName();
}

} // namespace permix
