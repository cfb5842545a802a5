// Applying the request to one object: the file procedure and the folder procedure.
#pragma once

#include "permix/filesecurity.h"
#include "permix/output.h"
#include "permix/param.h"

#include <string>

namespace permix {

inline constexpr std::uint8_t FOLDER_FILES_FLAGS = 0x09; // OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE
inline constexpr std::uint8_t FOLDER_FOLDERS_FLAGS = 0x02; // CONTAINER_INHERIT_ACE

// A file gets one entry with no inheritance flags and m_nMask. A changed file is
// reported once its steps are done, with the entries taken out and put in and
// every step that failed (the next step runs all the same, and the security's run
// is marked). A file that cannot be read is reported as a failure.
void ProcessFile(CMyFileSecurity& security, const CMyParam& param, const std::string& path, COutput& out);

// A folder gets an inherit-only entry for its files (flags 9, the inherit mask or
// else m_nMask) and one for itself and its subfolders (flags 2, m_nMask).
void ProcessFolder(CMyFileSecurity& security, const CMyParam& param, const std::string& path, COutput& out);

} // namespace permix
