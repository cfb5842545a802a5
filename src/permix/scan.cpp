#include "permix/scan.h"

#include "permix/filefind.h"
#include "permix/filesecurity.h"
#include "permix/lasterror.h"
#include "permix/procedures.h"
#include "permix/volume.h"

namespace permix {

void findalldir(const std::string& pattern, std::vector<std::string>& names, std::FILE* out)
{
    CMyFileFind find;
    if (!find.FindAll(FolderPart(pattern) + "*.*")) {
        std::fputs(FormatError("findalldir/FindAll").c_str(), out);
        return;
    }
    while (find.FindNext()) {
        if (find.IsDirectory() && !find.IsDots())
            names.push_back(find.GetFileName());
    }
}

void scandir(const CMyParam& param, const CAccountDirectory& accounts, const std::string& pattern,
             std::FILE* out)
{
    CMyFileSecurity security(accounts);
    if (!security.UserExist(param.m_strName)) {
        std::fputs(FormatError("scandir/UserExist").c_str(), out);
        return;
    }
    {
        CMyFileFind find;
        if (!find.FindAll(pattern)) {
            std::fputs(FormatError("scandir/FindAll").c_str(), out);
            return;
        }
        while (find.FindNext()) {
            if (find.IsDots())
                continue;
            if (find.IsDirectory()) {
                if (param.m_bFolders)
                    ProcessFolder(security, param, find.GetFilePath(), out);
            } else if (param.m_bFiles) {
                ProcessFile(security, param, find.GetFilePath(), out);
            }
        }
    }
    if (!param.m_bSubdirs)
        return;
    std::vector<std::string> names;
    findalldir(pattern, names, out);
    const std::string folder = FolderPart(pattern);
    const std::string filePart = pattern.substr(folder.size());
    for (const std::string& name : names)
        scandir(param, accounts, folder + name + "/" + filePart, out);
}

} // namespace permix
