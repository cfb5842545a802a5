/*
 * Reads a backup file and writes each recorded descriptor back to its object, printing each object
 * as a run does. RestoreBackup reads all records before touching anything. It then restores each
 * path once, in file order, and checks between objects whether the run is stopping. RestoreOne
 * opens the object, checks its volume and compares the bytes; a dry run prints the difference,
 * otherwise the current bytes go to the run's backup before the write. Each error is printed
 * through FormatError after SetLastError stores its cause.
 */
#include "permix/restore.h"

#include "permix/backup.h"
#include "permix/lasterror.h"
#include "permix/sddl.h"
#include "permix/securitydescriptor.h"
#include "permix/volume.h"
#include "permix/xattrio.h"

#include <cerrno>
#include <sys/stat.h>
#include <unordered_set>

namespace permix {
namespace {

void Fail(const std::string& label, CRun& run, std::FILE* out)
{
    std::fputs(FormatError(label).c_str(), out);
    run.objectFailed = true;
}

std::string Sddl(const std::vector<std::uint8_t>& bytes)
{
    const auto descriptor = CSecurityDescriptor::Parse(bytes);
    return descriptor ? ToSddl(*descriptor) : std::string("?");
}

void RestoreOne(const BackupRecord& record, CRun& run, std::FILE* out)
{
    const std::string& path = record.path;
    const UniqueFd fd = OpenObject(path.c_str(), ObjectKind::Any);
    if (!fd.IsOpen()) {
        SetLastError(static_cast<std::uint32_t>(errno));
        Fail("Restore(" + path + ") invalid handle", run, out);
        return;
    }
    struct stat st { };
    // A failed fstat counts the object as a file, which only changes the "[DIR]" prefix.
    const bool folder = ::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!IsNtfs(path)) {
        SetLastError(EOPNOTSUPP);
        Fail("Restore(" + path + ") not NTFS", run, out);
        return;
    }
    std::vector<std::uint8_t> current;
    const char* attribute = kNtfsAclAttribute;
    if (!ReadDescriptor(fd.Get(), current, attribute)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        Fail("GetInfo", run, out);
        return;
    }
    std::fprintf(out, folder ? "[DIR] %s\r\n" : "%s\r\n", path.c_str());
    // An identical descriptor is printed but neither backed up nor written.
    if (current == record.bytes)
        return;
    if (run.dryRun) {
        std::fprintf(out, "  - %s\n  + %s\n", Sddl(current).c_str(), Sddl(record.bytes).c_str());
        return;
    }
    // The current bytes must reach the backup before they are overwritten; if they cannot, the run
    // is stopped so nothing more changes.
    if (run.backup && !run.backup->Record(path, current)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Backup(" + run.backup->Path() + ")").c_str(), out);
        run.stopped = true;
        return;
    }
    if (!WriteDescriptor(fd.Get(), record.bytes, attribute)) {
        SetLastError(static_cast<std::uint32_t>(errno));
        Fail("Update", run, out);
    }
}

} // namespace

void RestoreBackup(const std::string& file, CRun& run, std::FILE* out)
{
    std::string why;
    const auto records = ReadBackup(file, why);
    if (!records) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Restore(" + file + ") " + why).c_str(), out);
        run.notStarted = true;
        return;
    }
    std::unordered_set<std::string> done;
    for (const BackupRecord& record : *records) {
        if (run.Stopping())
            return;
        // insert reports false for a path already seen, so a repeated path keeps only its first
        // record.
        if (done.insert(record.path).second)
            RestoreOne(record, run, out);
    }
}

} // namespace permix
