/*
 * Applies the requested entry to one file or folder through a CMyFileSecurity that the caller
 * reuses from object to object, and reports what happened to COutput. Each procedure reads the
 * object's list and looks for an entry of the name. That result and the mode decide whether to
 * act; acting means remove, add and update, and a failed step is collected without stopping the
 * steps after it. Every path ends in CloseFile, so the same security object is ready for the next
 * path.
 */
#include "permix/procedures.h"

namespace permix {
namespace {

// Keeps the security's current failure and marks its run, when it has one, as having an object
// that failed.
void Fail(const CMyFileSecurity& security, std::vector<CFailure>& failures)
{
    failures.push_back(security.m_failure);
    if (CRun* run = security.Run())
        run->objectFailed = true;
}

// The object could not be read, or the walk passed it over: nothing else is done
// to it.
void NotRead(CMyFileSecurity& security, const std::string& path, COutput& out)
{
    // A passed-over object is not counted or printed as a failure here.
    if (!security.PassedOver()) {
        std::vector<CFailure> failures;
        Fail(security, failures);
        out.Failure(path, failures.front());
    }
    security.CloseFile();
}

void Changed(CMyFileSecurity& security, const std::string& path, bool folder, std::vector<CFailure> failures,
    COutput& out)
{
    CObjectReport report;
    report.path = path;
    report.folder = folder;
    report.lose = security.m_removed;
    report.gain = security.m_added;
    report.failures = std::move(failures);
    out.Object(report);
}

} // namespace

void ProcessFile(CMyFileSecurity& security, const CMyParam& param, const std::string& path, COutput& out)
{
    if (!security.GetInfo(path)) {
        NotRead(security, path, out);
        return;
    }
    const bool found = security.FindAce(param.m_strName) != 0;
    // Example: an entry that exists with MODE_ADD_ONLY gives neither replace nor add, so the file
    // is closed untouched and not reported.
    const bool replace = found && param.m_nMode != MODE_ADD_ONLY;
    const bool add = !found && param.m_nMode != MODE_REPLACE_ONLY;
    if (replace || add) {
        std::vector<CFailure> failures;
        if (replace && !security.Remove(param.m_strName))
            Fail(security, failures);
        if (!security.Add(param.m_strName, 0, param.m_nMask))
            Fail(security, failures);
        if (!security.Update())
            Fail(security, failures);
        Changed(security, path, false, std::move(failures), out);
    }
    security.CloseFile();
}

void ProcessFolder(CMyFileSecurity& security, const CMyParam& param, const std::string& path, COutput& out)
{
    if (!security.GetInfoDir(path)) {
        NotRead(security, path, out);
        return;
    }
    const bool found = security.FindAce(param.m_strName) != 0;
    // Leaves the folder alone when the entry exists but only adding is allowed, or is absent but
    // only replacing is allowed.
    if (found ? param.m_nMode == MODE_ADD_ONLY : param.m_nMode == MODE_REPLACE_ONLY) {
        security.CloseFile();
        return;
    }
    std::vector<CFailure> failures;
    if (found && !security.Remove(param.m_strName))
        Fail(security, failures);
    // A zero inherit mask falls back to m_nMask. Example: m_nInheritMask 0 and m_nMask 0x1F01FF
    // give both entries 0x1F01FF.
    const std::uint32_t filesMask = param.m_nInheritMask != 0 ? param.m_nInheritMask : param.m_nMask;
    if (!security.Add(param.m_strName, FOLDER_FILES_FLAGS, filesMask))
        Fail(security, failures);
    if (!security.Add(param.m_strName, FOLDER_FOLDERS_FLAGS, param.m_nMask))
        Fail(security, failures);
    if (!security.Update())
        Fail(security, failures);
    Changed(security, path, true, std::move(failures), out);
    security.CloseFile();
}

} // namespace permix
