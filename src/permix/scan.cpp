#include "permix/scan.h"

#include "permix/filefind.h"
#include "permix/filesecurity.h"
#include "permix/lasterror.h"
#include "permix/procedures.h"
#include "permix/volume.h"

#include <cerrno>

namespace permix {
namespace {

// No match, or no such folder: nothing to do there, which is no failure.
bool NothingMatched()
{
    const std::uint32_t code = GetLastError();
    return code == ENOENT || code == ENOTDIR;
}

} // namespace

bool findalldir(const std::string& pattern, std::vector<std::string>& names, std::FILE* out)
{
    CMyFileFind find;
    if (!find.FindAll(FolderPart(pattern) + "*.*")) {
        std::fputs(FormatError("findalldir/FindAll").c_str(), out);
        return false;
    }
    while (find.FindNext()) {
        if (find.IsDirectory() && !find.IsDots())
            names.push_back(find.GetFileName());
    }
    return true;
}

void scandir(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern, CRun& run,
    std::FILE* out)
{
    CMyFileSecurity security(accounts, &run);
    if (!security.UserExist(param.m_strName)) {
        std::fputs(FormatError("scandir/UserExist").c_str(), out);
        run.notStarted = true;
        return;
    }
    {
        CMyFileFind find;
        if (!find.FindAll(pattern)) {
            if (!NothingMatched())
                run.objectFailed = true;
            std::fputs(FormatError("scandir/FindAll").c_str(), out);
            return;
        }
        while (!run.stopped && find.FindNext()) {
            if (find.IsDots() || find.IsLink())
                continue;
            if (find.IsDirectory()) {
                if (param.m_bFolders)
                    ProcessFolder(security, param, find.GetFilePath(), out);
            } else if (param.m_bFiles) {
                ProcessFile(security, param, find.GetFilePath(), out);
            }
        }
    }
    if (!param.m_bSubdirs || run.stopped)
        return;
    std::vector<std::string> names;
    if (!findalldir(pattern, names, out) && !NothingMatched())
        run.objectFailed = true;
    const std::string folder = FolderPart(pattern);
    const std::string filePart = pattern.substr(folder.size());
    for (const std::string& name : names) {
        if (run.stopped)
            return;
        scandir(param, accounts, folder + name + "/" + filePart, run, out);
    }
}

} // namespace permix
