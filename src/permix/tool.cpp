/*
 * Parses the command line and runs one of four jobs: --show, --effective, --restore, or the scan
 * that changes access lists. Long options are collected into LongOptions while every other
 * argument is kept in order as an Argument. Those arguments are later given to CMyParam, either
 * only to reject stray switches in the three modes or as the scan's own switches and parameters. A
 * restore or scan must pass the privilege check and is wrapped by StartBackup and FinishBackup.
 * CRun carries the dry-run flag, the interruption, the progress display, the backup and the
 * failure marks, and its ExitCode is the answer.
 */
#include "permix/tool.h"

#include "permix/accounts.h"
#include "permix/backup.h"
#include "permix/lasterror.h"
#include "permix/output.h"
#include "permix/param.h"
#include "permix/progress.h"
#include "permix/restore.h"
#include "permix/run.h"
#include "permix/scan.h"
#include "permix/show.h"
#include "permix/volume.h"
#include "permix_version.h"

#include <cerrno>
#include <cstring>
#include <memory>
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
    // Stays empty for "--restore=" with nothing after it, which the mode check treats as a missing
    // file.
    std::string restoreFile;
    bool json = false;
    bool effective = false;
    std::string account;
};

// text points into argv and is not copied. isSwitch marks an argument that starts with "-" and
// comes before "--".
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

// The same for a scan, whose report may be JSON.
bool EnablePrivilege(const std::string& pattern, COutput& out)
{
    const std::string privilege = "SeSecurityPrivilege";
    if (EnableNamedPrivilege(privilege))
        return true;
    const std::string line = "Fail Enable " + privilege;
    // The pattern and LastFailure(line) go to Refused together with the text line, so a JSON
    // report can carry the failure as well as a text one.
    out.Refused(pattern, line + "\r\n", LastFailure(line));
    return false;
}

// Makes the backup file unless the run writes nothing or the user declined it.
bool StartBackup(const LongOptions& options, CBackup& backup, CRun& run, int argc, const char* const* argv,
    std::FILE* out)
{
    // A dry run writes nothing and needs no backup. run.backup stays null, which FinishBackup
    // takes as nothing to finish.
    if (options.noBackup || options.dryRun)
        return true;
    if (!backup.Create(BackupFolder(), CommandLine(argc, argv))) {
        // errno from Create is copied into the last error before FormatError builds the message.
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Backup(" + backup.Path() + ")").c_str(), out);
        return false;
    }
    // Set only after Create succeeded; it marks the backup as in use for the run.
    run.backup = &backup;
    return true;
}

void FinishBackup(CBackup& backup, CRun& run, std::FILE* out)
{
    if (!run.backup)
        return;
    // Cleared first, so a second call returns at once.
    run.backup = nullptr;
    const bool flushed = backup.Finish();
    if (!flushed) {
        SetLastError(static_cast<std::uint32_t>(errno));
        std::fputs(FormatError("Backup(" + backup.Path() + ")").c_str(), out);
        // A backup that could not be flushed marks the run as failed, so the exit code shows it.
        run.objectFailed = true;
    }
    // The path is printed only when something was recorded in the backup.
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

// An option that does not go with the others.
int Misplaced(const char* option, std::FILE* out)
{
    // A fresh parser is given the option so that Usage can name it.
    CMyParam param;
    param.ParseParam(option, true, true);
    return Usage(param, out);
}

// Progress only where a person watches and it cannot garble what is printed: on a
// terminal standard error, and not while JSON goes to that same terminal.
std::unique_ptr<CProgress> MakeProgress(bool json, std::FILE* out)
{
    // If standard error is a terminal and the output goes to a file, progress shows. If JSON goes
    // to the same terminal, it does not. Without a terminal, 80 columns are assumed.
    const bool active = CProgress::IsTerminal(stderr) && !(json && CProgress::IsTerminal(out));
    return std::make_unique<CProgress>(stderr, active, CProgress::IsTerminal(out),
        active ? CProgress::TerminalColumns(stderr) : 80);
}

} // namespace

int RunPermix(int argc, const char* const* argv, std::FILE* out, const std::atomic<bool>* interrupt)
{
    LongOptions options;
    CMyParam param;
    std::vector<Argument> arguments;
    bool endOfOptions = false;
    // Long options are recognised only before "--". After it, every argument is plain, even one
    // starting with "-".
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
        else if (std::strcmp(arg, "--json") == 0)
            options.json = true;
        else if (std::strncmp(arg, "--effective=", 12) == 0) {
            options.effective = true;
            options.account = arg + 12;
        } else if (std::strcmp(arg, "--effective") == 0 && i + 1 < argc) {
            options.effective = true;
            options.account = argv[++i];
        } else if (std::strncmp(arg, "--restore=", 10) == 0) {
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
    // Help and version are answered before any mode check, so they win over conflicting options.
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
    run.interrupt = interrupt;
    const int modes = int(options.show) + int(options.restore) + int(options.effective);
    if (modes > 0) {
        // None takes switches or a mask: every other argument is a path to show.
        bool switches = false;
        // Every switch is still parsed, so an invalid one is named in the usage text.
        for (const Argument& a : arguments) {
            if (a.isSwitch) {
                param.ParseParam(a.text + 1, true, false);
                switches = true;
            }
        }
        // The last test requires paths for --show and --effective and none for --restore: "--show"
        // alone and "--restore f x" both fail.
        if (param.m_bInvalid || switches || modes > 1 || (options.restore && options.restoreFile.empty())
            || (options.restore != arguments.empty()))
            return Usage(param, out);
        if (options.json && options.restore)
            return Misplaced("-json", out);
        std::vector<std::string> paths;
        for (const Argument& a : arguments)
            paths.push_back(a.text);
        if (options.show) {
            if (options.json) {
                ShowObjectsJson(paths, run, out);
                return run.ExitCode();
            }
            // Interruption is checked only between paths, so an object being shown is always
            // finished.
            for (const std::string& path : paths) {
                if (run.Interrupted())
                    break;
                ShowObject(path, run, out);
            }
            return run.ExitCode();
        }
        if (options.effective) {
            // False only when the account is unknown on some path's volume; that is a usage
            // failure, not a run failure.
            if (!ShowEffective(options.account, paths, options.json, run, out))
                return EXIT_USAGE;
            return run.ExitCode();
        }
        // The privilege is checked before the backup is made, so a refused privilege leaves no
        // backup file behind.
        if (!EnablePrivilege(out))
            return EXIT_NOT_STARTED;
        CBackup backup;
        if (!StartBackup(options, backup, run, argc, argv, out))
            return EXIT_NOT_STARTED;
        RestoreBackup(options.restoreFile, run, out);
        if (run.Interrupted())
            std::fputs("Interrupted\r\n", out);
        // The backup is finished even after an interruption, so the records written so far are
        // kept.
        FinishBackup(backup, run, out);
        return run.ExitCode();
    }

    // In the scan every argument goes to the parser in order; switches lose their dash.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& a = arguments[i];
        param.ParseParam(a.isSwitch ? a.text + 1 : a.text, a.isSwitch, i + 1 == arguments.size());
    }
    // The scan needs exactly three parameters as CMyParam counts them.
    if (param.m_bInvalid || param.m_nParams != 3)
        return Usage(param, out);
    // A report for scripts is of what would change; a real run's report is its lines.
    if (options.json && !options.dryRun)
        return Misplaced("-json", out);

    // A directory of local accounts serves the reports until the volume is known to be NTFS. It is
    // then replaced by the volume's own directory.
    CAccountDirectory accounts(std::string(), LocalAccounts {});
    const std::unique_ptr<CProgress> progress = MakeProgress(options.json, out);
    std::unique_ptr<COutput> report;
    if (options.json)
        report = std::make_unique<CJsonOutput>(out, accounts);
    else
        report = std::make_unique<CTextOutput>(out, accounts, options.dryRun, progress.get());
    // The progress display is borrowed from the unique_ptr, which lives until the function
    // returns.
    run.progress = progress.get();
    // Each failure before the scan still calls report->Finish before returning EXIT_NOT_STARTED,
    // so the report is completed.
    if (!EnablePrivilege(param.m_strFiles, *report)) {
        report->Finish();
        return EXIT_NOT_STARTED;
    }
    if (!IsNtfs(param.m_strFiles)) {
        // EOPNOTSUPP becomes the last error, so LastFailure has a code to go with the message.
        SetLastError(EOPNOTSUPP);
        report->Refused(param.m_strFiles, "Disk not NTFS format\r\n", LastFailure("Disk not NTFS format"));
        report->Finish();
        return EXIT_NOT_STARTED;
    }
    accounts = CAccountDirectory::ForVolume(VolumeRootOf(param.m_strFiles));
    CBackup backup;
    if (!StartBackup(options, backup, run, argc, argv, out))
        return EXIT_NOT_STARTED;
    scandir(param, accounts, param.m_strFiles, run, *report);
    if (run.Interrupted())
        report->Interrupted();
    report->Finish();
    FinishBackup(backup, run, out);
    return run.ExitCode();
}

} // namespace permix
