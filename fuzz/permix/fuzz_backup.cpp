// Arbitrary bytes as the backup file that "permix --restore" reads: the reader
// must refuse it with a reason, or give records that are absolute paths with
// well-formed descriptors and that, written back as backup lines, read again as
// the same records. A dry-run restore of the file must start exactly when the
// reader accepts it and never write a descriptor.
#include "permix/backup.h"
#include "permix/restore.h"
#include "permix/run.h"
#include "permix/securitydescriptor.h"
#include "permix/xattrio.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool g_written = false;

std::string TempPath(const char* what)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fuzz_backup_" + std::to_string(::getpid())
        + what;
}

void WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    if (std::fclose(f) != 0)
        std::abort();
}

// No descriptor is ever read or written: a restore that got as far as reading one
// would write nothing in a dry run anyway, and nothing may reach the real files.
ssize_t NoGet(const char*, const char*, void*, std::size_t)
{
    errno = ENOTSUP;
    return -1;
}

int RecordSet(const char*, const char*, const void*, std::size_t, int)
{
    g_written = true;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace permix;
    static const std::string input = TempPath(".txt");
    static const std::string again = TempPath("-again.txt");
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    if (sink == nullptr)
        std::abort();

    WriteFile(input, data, size);
    std::string why;
    const auto records = ReadBackup(input, why);
    if (!records) {
        if (why.empty())
            std::abort();
    } else {
        std::string lines;
        for (const BackupRecord& record : *records) {
            if (record.path.empty() || record.path[0] != '/' || !CSecurityDescriptor::Parse(record.bytes))
                std::abort();
            lines += BackupLine(record.path, record.bytes);
        }
        WriteFile(again, lines.data(), lines.size());
        const auto reread = ReadBackup(again, why);
        if (!reread || reread->size() != records->size())
            std::abort();
        for (std::size_t i = 0; i < records->size(); ++i) {
            if ((*reread)[i].path != (*records)[i].path || (*reread)[i].bytes != (*records)[i].bytes)
                std::abort();
        }
    }

    ScopedXattrOps seam(XattrOps {&NoGet, &RecordSet});
    g_written = false;
    CRun run;
    run.dryRun = true;
    RestoreBackup(input, run, sink);
    if (run.notStarted != !records || g_written)
        std::abort();
    ::unlink(input.c_str());
    ::unlink(again.c_str());
    return 0;
}
