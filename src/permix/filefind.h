// The file search with Windows wildcard rules. A whole folder level is read and
// the folder closed before any entry is used, so editing entries never disturbs
// the enumeration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace permix {

// Windows wildcard match of one name, ignoring case as NTFS does:
//   "*" any run of characters, "?" exactly one character;
//   a pattern ending in ".*" also matches the name without that extension, so
//   "*.*" matches every name and "readme.*" matches "readme";
//   trailing dots of the pattern are ignored, so "readme." matches "readme".
// Examples: "*.TXT" matches "a.txt"; "?.c" matches "x.c", not "xy.c".
bool MatchWildcard(std::string_view pattern, std::string_view name);

// One collected directory entry. A symbolic link is never a folder here, whatever
// it points at. A folder's identity is known (for a mount point, that of the root
// of the volume mounted there); a file's is not asked for.
struct FindData {
    std::string name;
    bool isDirectory = false;
    bool isLink = false;
    bool identified = false; // device and inode are known
    dev_t device = 0;
    ino_t inode = 0;
};

class CMyFileFind {
public:
    CMyFileFind() = default;
    virtual ~CMyFileFind() = default;
    CMyFileFind(const CMyFileFind&) = delete;
    CMyFileFind& operator=(const CMyFileFind&) = delete;

    // Collects every entry of the pattern's folder whose name matches the pattern's
    // last part. 0 with the last error set when the folder cannot be read (its
    // errno) or nothing matches (ENOENT); 1 otherwise.
    int FindAll(const std::string& pattern);

    // Makes the next entry current: 1, or 0 after the last one.
    int FindNext();

    bool IsDots() const;
    bool IsDirectory() const;
    bool IsLink() const;
    std::string GetFileName() const;
    std::string GetFilePath() const;
    // The current entry; null before the first FindNext.
    const FindData* Current() const { return m_pCurrent; }

    std::uint32_t m_nIndex = 0;
    std::vector<std::unique_ptr<FindData>> m_entries;
    std::string m_strRoot; // the pattern's folder part with its trailing "/"
    const FindData* m_pCurrent = nullptr;
};

} // namespace permix
