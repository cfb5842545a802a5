#include "permix/tool.h"

#include "permix/accounts.h"
#include "permix/param.h"
#include "permix/scan.h"
#include "permix/volume.h"

#include <cstring>

namespace permix {

int RunPermix(int argc, const char* const* argv, std::FILE* out)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(out);
        return 0;
    }
    CMyParam param;
    param.ParseCommandLine(argc, argv);
    if (param.m_bInvalid) {
        std::fprintf(out, "Invalid param: %s\n", param.m_strInvalid.c_str());
        PrintUsage(out);
        return 1;
    }
    if (param.m_nParams != 3) {
        PrintUsage(out);
        return 1;
    }
    const char* privilege = "SeSecurityPrivilege";
    if (!EnableNamedPrivilege(privilege)) {
        std::fprintf(out, "Fail Enable %s\r\n", privilege);
        return 0;
    }
    if (!IsNtfs(param.m_strFiles)) {
        std::fputs("Disk not NTFS format\r\n", out);
        return 0;
    }
    const CAccountDirectory accounts = CAccountDirectory::ForVolume(VolumeRootOf(param.m_strFiles));
    scandir(param, accounts, param.m_strFiles, out);
    return 0;
}

} // namespace permix
