// Shared by the PERMIX tests: descriptors captured from a fresh ntfs-3g volume, and
// a compact way to write down access lists.
#pragma once

#include "permix/securitydescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace permix::test {

// "root", "folder" or "file" from data/descriptors.txt.
std::vector<std::uint8_t> CapturedDescriptor(const std::string& name);

// An entry written as "<kind>:<flags hex>:<mask hex>:<SID>", kind one of A (allow),
// D (deny), OA, OD (object kinds, no GUIDs); e.g. "D:09:ffffffff:S-1-1-0".
CAce Entry(const std::string& text);
std::string Describe(const CAce& ace);
std::vector<std::string> Describe(const CDacl& dacl);

} // namespace permix::test
