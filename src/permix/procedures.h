// Applying the request to one object: the file procedure and the folder procedure.
#pragma once

#include "permix/filesecurity.h"
#include "permix/param.h"

#include <cstdio>
#include <string>

namespace permix {

inline constexpr std::uint8_t FOLDER_FILES_FLAGS = 0x09; // OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE
inline constexpr std::uint8_t FOLDER_FOLDERS_FLAGS = 0x02; // CONTAINER_INHERIT_ACE

// A file gets one entry with no inheritance flags and m_nMask. Prints "<path>\r\n"
// when it is changed; every failure prints its error text, marks the security's
// run and the next step runs. A dry run prints the entries taken out ("  - ")
// and put in ("  + ") below the path.
void ProcessFile(CMyFileSecurity& security, const CMyParam& param, const std::string& path, std::FILE* out);

// A folder gets an inherit-only entry for its files (flags 9, the inherit mask or
// else m_nMask) and one for itself and its subfolders (flags 2, m_nMask). Prints
// "[DIR] <path>\r\n" when it is changed.
void ProcessFolder(CMyFileSecurity& security, const CMyParam& param, const std::string& path, std::FILE* out);

} // namespace permix
