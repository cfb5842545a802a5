#include "permix/procedures.h"

#include "permix/show.h"

namespace permix {
namespace {

void Report(const CMyFileSecurity& security, std::FILE* out)
{
    std::fputs(security.m_strError.c_str(), out);
    if (CRun* run = security.Run())
        run->objectFailed = true;
}

// What a dry run would have changed: the entries taken out and put in.
void ShowChanges(const CMyFileSecurity& security, std::FILE* out)
{
    const CRun* run = security.Run();
    if (!run || !run->dryRun)
        return;
    for (const CAce& ace : security.m_removed)
        std::fprintf(out, "  - %s\n", EntryText(ace, security.Accounts()).c_str());
    for (const CAce& ace : security.m_added)
        std::fprintf(out, "  + %s\n", EntryText(ace, security.Accounts()).c_str());
}

} // namespace

void ProcessFile(CMyFileSecurity& security, const CMyParam& param, const std::string& path, std::FILE* out)
{
    if (!security.GetInfo(path)) {
        Report(security, out);
        security.CloseFile();
        return;
    }
    const bool found = security.FindAce(param.m_strName) != 0;
    const bool replace = found && param.m_nMode != MODE_ADD_ONLY;
    const bool add = !found && param.m_nMode != MODE_REPLACE_ONLY;
    if (replace || add) {
        std::fprintf(out, "%s\r\n", path.c_str());
        if (replace && !security.Remove(param.m_strName))
            Report(security, out);
        if (!security.Add(param.m_strName, 0, param.m_nMask))
            Report(security, out);
        if (!security.Update())
            Report(security, out);
        ShowChanges(security, out);
    }
    security.CloseFile();
}

void ProcessFolder(CMyFileSecurity& security, const CMyParam& param, const std::string& path, std::FILE* out)
{
    if (!security.GetInfoDir(path)) {
        Report(security, out);
        security.CloseFile();
        return;
    }
    const bool found = security.FindAce(param.m_strName) != 0;
    if (found ? param.m_nMode == MODE_ADD_ONLY : param.m_nMode == MODE_REPLACE_ONLY) {
        security.CloseFile();
        return;
    }
    std::fprintf(out, "[DIR] %s\r\n", path.c_str());
    if (found && !security.Remove(param.m_strName))
        Report(security, out);
    const std::uint32_t filesMask = param.m_nInheritMask != 0 ? param.m_nInheritMask : param.m_nMask;
    if (!security.Add(param.m_strName, FOLDER_FILES_FLAGS, filesMask))
        Report(security, out);
    if (!security.Add(param.m_strName, FOLDER_FOLDERS_FLAGS, param.m_nMask))
        Report(security, out);
    if (!security.Update())
        Report(security, out);
    ShowChanges(security, out);
    security.CloseFile();
}

} // namespace permix
