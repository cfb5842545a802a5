// The backup of a run: every object's descriptor as it was before the run first
// wrote it, kept so that "permix --restore FILE" can put it back byte for byte.
//
// The file is text, one object a line, comment lines beginning with "#":
//
//   <absolute path>\t<descriptor in SDDL>\t<descriptor bytes in hex>
//
// The SDDL form is for people; the hex bytes are what a restore writes. In the
// path a backslash, tab, line feed, carriage return and other control characters
// are written as "\\", "\t", "\n", "\r" and "\xHH".
#pragma once

#include "permix/xattrio.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace permix {

// "$XDG_STATE_HOME/permix" or, without that variable (or with a relative one),
// "$HOME/.local/state/permix".
std::string BackupFolder();

class CBackup {
public:
    CBackup() = default;
    ~CBackup();
    CBackup(const CBackup&) = delete;
    CBackup& operator=(const CBackup&) = delete;

    // Creates the folder (mode 0700) and in it a new file named by the local date
    // and time, "2026-12-16_14-05-09.txt" ("_2", "_3" ... when the name is
    // taken), mode 0600, and writes its header naming the command. False with
    // errno set when that fails; Path() then names what could not be made.
    bool Create(const std::string& folder, const std::string& commandLine);

    // Appends the line of one object before it changes; a relative path is taken
    // from the current folder as it was at Create. False with errno set when the
    // line could not be written whole; the part written is taken away again, so
    // the file still restores what it records.
    bool Record(const std::string& path, std::span<const std::uint8_t> bytes);

    // Flushes the file to disk and closes it; a backup without records is removed.
    // False with errno set when the records could not be flushed.
    bool Finish();

    const std::string& Path() const { return m_path; }
    std::size_t Records() const { return m_records; }

private:
    UniqueFd m_fd;
    std::string m_path;
    std::string m_cwd;
    off_t m_size = 0; // the bytes of the header and the whole records
    std::size_t m_records = 0;
};

// One line of a backup file.
struct BackupRecord {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Reads a backup file. Empty, with a reason naming the line in why, when the file
// cannot be read or a line is not a record with a well-formed descriptor.
std::optional<std::vector<BackupRecord>> ReadBackup(const std::string& file, std::string& why);

// The line of one record, line feed included; the inverse of what ReadBackup
// reads.
std::string BackupLine(const std::string& absolutePath, std::span<const std::uint8_t> bytes);

} // namespace permix
