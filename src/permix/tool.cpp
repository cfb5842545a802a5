#include "permix/tool.h"

#include "permix/accounts.h"
#include "permix/backup.h"
#include "permix/lasterror.h"
#include "permix/param.h"
#include "permix/restore.h"
#include "permix/run.h"
#include "permix/scan.h"
#include "permix/show.h"
#include "permix/volume.h"
#include "permix_version.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace permix {
namespace {

// The long options are ours; the switches of one letter stay as they always were.
struct LongOptions {
    bool help = false;
    bool version = false;
    bool show = false;
    bool dryRun = false;
    bool noBackup = false;
    bool restore = false;
    std::string restoreFile;
};

struct Argument {
    const char* text;
    bool isSwitch;
};

// The command as the backup's header names it.
std::string CommandLine(int argc, const char* const* argv)
{
    std::string text = "permix";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool plain = !arg.empty() && arg.find_first_of(" \t'\"\\*?$") == std::string::npos;
        text += plain ? " " + arg : " '" + arg + "'";
    }
    return text;
}

bool EnablePrivilege(std::FILE* out)
{
    const char* privilege = "SeSecurityPrivilege";
    if (EnableNamedPrivilege(privilege))
        return true;
    std::fprintf(out, "Fail Enable %s\r\n", privilege);
    return false;
}

// Makes the backup file unless the run writes nothing or the user declined it.
bool StartBackup(const LongOptions& options, CBackup& backup, CRun& run, int argc, const char* const* argv,
    std::FILE* out)
{
    if (options.noBackup || options.dryRun)
        return true;
    if (!backup.Create(BackupFolder(), CommandLine(argc, argv))) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Backup(" + backup.Path() + ")").c_str(), out);
        return false;
    }
    run.backup = &backup;
    return true;
}

void FinishBackup(CBackup& backup, CRun& run, std::FILE* out)
{
    if (!run.backup)
        return;
    run.backup = nullptr;
    const bool flushed = backup.Finish();
    if (!flushed) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Backup(" + backup.Path() + ")").c_str(), out);
        run.objectFailed = true;
    }
    if (backup.Records() > 0)
        std::fprintf(out, "Backup: %s\n", backup.Path().c_str());
}

int Usage(const CMyParam& param, std::FILE* out)
{
    if (param.m_bInvalid)
        std::fprintf(out, "Invalid param: %s\n", param.m_strInvalid.c_str());
    PrintUsage(out);
    return EXIT_USAGE;
}

} // namespace

int RunPermix(int argc, const char* const* argv, std::FILE* out)
{
    LongOptions options;
    CMyParam param;
    std::vector<Argument> arguments;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (endOfOptions || std::strncmp(arg, "--", 2) != 0) {
            arguments.push_back({arg, !endOfOptions && arg[0] == '-'});
            continue;
        }
        if (std::strcmp(arg, "--") == 0)
            endOfOptions = true;
        else if (std::strcmp(arg, "--help") == 0)
            options.help = true;
        else if (std::strcmp(arg, "--version") == 0)
            options.version = true;
        else if (std::strcmp(arg, "--show") == 0)
            options.show = true;
        else if (std::strcmp(arg, "--dry-run") == 0)
            options.dryRun = true;
        else if (std::strcmp(arg, "--no-backup") == 0)
            options.noBackup = true;
        else if (std::strncmp(arg, "--restore=", 10) == 0) {
            options.restore = true;
            options.restoreFile = arg + 10;
        } else if (std::strcmp(arg, "--restore") == 0 && i + 1 < argc) {
            options.restore = true;
            options.restoreFile = argv[++i];
        } else {
            // "--restore" without its file, or an option we do not know.
            param.ParseParam(arg + 1, true, i + 1 == argc);
        }
    }
    if (options.help) {
        PrintHelp(out);
        return EXIT_HANDLED;
    }
    if (options.version) {
        std::fputs("permix " PERMIX_VERSION "\n", out);
        return EXIT_HANDLED;
    }

    CRun run;
    run.dryRun = options.dryRun;
    if (options.show || options.restore) {
        // Neither takes switches or a mask: every other argument is a path to show.
        bool switches = false;
        for (const Argument& a : arguments) {
            if (a.isSwitch) {
                param.ParseParam(a.text + 1, true, false);
                switches = true;
            }
        }
        if (param.m_bInvalid || switches || (options.show && options.restore)
            || (options.restore && options.restoreFile.empty()) || (options.show && arguments.empty())
            || (options.restore && !arguments.empty()))
            return Usage(param, out);
        if (options.show) {
            for (const Argument& a : arguments)
                ShowObject(a.text, run, out);
            return run.ExitCode();
        }
        if (!EnablePrivilege(out))
            return EXIT_NOT_STARTED;
        CBackup backup;
        if (!StartBackup(options, backup, run, argc, argv, out))
            return EXIT_NOT_STARTED;
        RestoreBackup(options.restoreFile, run, out);
        FinishBackup(backup, run, out);
        return run.ExitCode();
    }

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& a = arguments[i];
        param.ParseParam(a.isSwitch ? a.text + 1 : a.text, a.isSwitch, i + 1 == arguments.size());
    }
    if (param.m_bInvalid || param.m_nParams != 3)
        return Usage(param, out);
    if (!EnablePrivilege(out))
        return EXIT_NOT_STARTED;
    if (!IsNtfs(param.m_strFiles)) {
        std::fputs("Disk not NTFS format\r\n", out);
        return EXIT_NOT_STARTED;
    }
    const CAccountDirectory accounts = CAccountDirectory::ForVolume(VolumeRootOf(param.m_strFiles));
    CBackup backup;
    if (!StartBackup(options, backup, run, argc, argv, out))
        return EXIT_NOT_STARTED;
    scandir(param, accounts, param.m_strFiles, run, out);
    FinishBackup(backup, run, out);
    return run.ExitCode();
}

} // namespace permix
