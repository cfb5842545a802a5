#include "permix/scan.h"

#include "permix/filesecurity.h"
#include "permix/lasterror.h"
#include "permix/procedures.h"
#include "permix/progress.h"
#include "permix/volume.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace permix {
namespace {

using ObjectId = std::pair<dev_t, ino_t>;

// What the walk has seen. Only folders, and files of several names, are kept, as
// du does: a file of one name cannot be met twice.
struct CWalk {
    bool bounded = false; // the starting volume's device is known
    dev_t device = 0;
    std::set<ObjectId> handled; // objects processed
    std::set<ObjectId> entered; // folders whose entries were scanned
};

// No match, or no such folder: nothing to do there, which is no failure.
bool NothingMatched()
{
    const std::uint32_t code = GetLastError();
    return code == ENOENT || code == ENOTDIR;
}

bool Elsewhere(const CWalk& walk, const FindData& entry)
{
    return walk.bounded && entry.identified && entry.device != walk.device;
}

std::string ShownFolder(const std::string& folder)
{
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

void ScanLevel(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern, CRun& run,
    COutput& out, CWalk& walk)
{
    const std::string folder = FolderPart(pattern);
    // Names passed over among the matches, not to be reported again as subfolders.
    std::set<std::string> passedOver;
    CMyFileSecurity security(accounts, &run);
    // Each object is judged by what it turns out to be when opened, before its
    // list is read.
    security.SetAdmission([&](const std::string& path, const struct stat& info) {
        SkipReason why = SkipReason::MountPoint;
        if (walk.bounded && info.st_dev != walk.device)
            why = SkipReason::MountPoint;
        else if ((S_ISDIR(info.st_mode) || info.st_nlink > 1) && !walk.handled.insert({info.st_dev, info.st_ino}).second)
            why = SkipReason::Visited;
        else
            return true;
        out.Skipped(path, why);
        passedOver.insert(path.substr(folder.size()));
        return false;
    });
    if (!security.UserExist(param.m_strName)) {
        out.Failure(pattern, LastFailure("scandir/UserExist"));
        run.notStarted = true;
        return;
    }
    struct stat st { };
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) == 0)
        walk.entered.insert({st.st_dev, st.st_ino});
    {
        CMyFileFind find;
        if (!find.FindAll(pattern)) {
            if (!NothingMatched())
                run.objectFailed = true;
            out.Failure(pattern, LastFailure("scandir/FindAll"));
            return;
        }
        while (!run.Stopping() && find.FindNext()) {
            if (find.IsDots() || find.IsLink())
                continue;
            const bool isFolder = find.IsDirectory();
            if (isFolder ? !param.m_bFolders : !param.m_bFiles)
                continue;
            if (run.progress)
                run.progress->Step(ShownFolder(folder));
            if (isFolder)
                ProcessFolder(security, param, find.GetFilePath(), out);
            else
                ProcessFile(security, param, find.GetFilePath(), out);
        }
    }
    if (!param.m_bSubdirs || run.Stopping())
        return;
    std::vector<FindData> subfolders;
    if (!findalldir(pattern, subfolders, out) && !NothingMatched())
        run.objectFailed = true;
    const std::string filePart = pattern.substr(folder.size());
    for (const FindData& sub : subfolders) {
        if (run.Stopping())
            return;
        const std::string path = folder + sub.name;
        const bool reported = passedOver.count(sub.name) != 0;
        if (Elsewhere(walk, sub)) {
            if (!reported)
                out.Skipped(path, SkipReason::MountPoint);
            continue;
        }
        if (sub.identified && walk.entered.count({sub.device, sub.inode}) != 0) {
            if (!reported)
                out.Skipped(path, SkipReason::Visited);
            continue;
        }
        ScanLevel(param, accounts, path + "/" + filePart, run, out, walk);
    }
}

} // namespace

bool findalldir(const std::string& pattern, std::vector<FindData>& folders, COutput& out)
{
    CMyFileFind find;
    if (!find.FindAll(FolderPart(pattern) + "*.*")) {
        out.Failure(pattern, LastFailure("findalldir/FindAll"));
        return false;
    }
    while (find.FindNext()) {
        if (find.IsDirectory() && !find.IsDots())
            folders.push_back(*find.Current());
    }
    return true;
}

void scandir(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern, CRun& run,
    COutput& out)
{
    CWalk walk;
    walk.bounded = VolumeDeviceOf(pattern, walk.device);
    ScanLevel(param, accounts, pattern, run, out, walk);
}

} // namespace permix
