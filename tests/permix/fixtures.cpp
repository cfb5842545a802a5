/*
 * Test helpers that load captured security-descriptor bytes from a hex text file and turn access
 * entries into and out of a short colon-separated text form. CapturedDescriptor scans the data
 * file for a "name=0x" line and decodes it. Entry parses kind, flags, mask and SID. The two
 * Describe overloads print one entry, or every entry of a DACL in order, in that same layout, so
 * tests can compare plain lists of strings.
 */
#include "fixtures.h"

#include "permix/ntfslayout.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace permix::test {

std::vector<std::uint8_t> CapturedDescriptor(const std::string& name)
{
    // TEMPEX_SOURCE_DIR fixes the path at build time, so the file is found wherever the tests run;
    // a missing file reads as no lines and ends in the throw below.
    std::ifstream in(TEMPEX_SOURCE_DIR "/tests/permix/data/descriptors.txt");
    std::string line;
    while (std::getline(in, line)) {
        // rfind at position 0 is a prefix test, so only a line starting with exactly the name and
        // "=0x" matches; "root" does not match a "rootx=0x" line.
        if (line.rfind(name + "=0x", 0) != 0)
            continue;
        const std::string hex = line.substr(name.size() + 3);
        std::vector<std::uint8_t> bytes;
        // Two hex digits make each byte, and a trailing odd digit is dropped because i + 1 must
        // stay below the size: "abc" gives the single byte 0xab.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    throw std::runtime_error("no captured descriptor " + name);
}

CAce Entry(const std::string& text)
{
    // The first three colons split the text and the SID is everything after the third:
    // "D:09:ffffffff:S-1-1-0" gives kind D, flags 0x09, mask 0xffffffff and SID S-1-1-0.
    const std::size_t a = text.find(':');
    const std::size_t b = text.find(':', a + 1);
    const std::size_t c = text.find(':', b + 1);
    const std::string kind = text.substr(0, a);
    CAce ace;
    // Any kind other than A, D or OA becomes the denied object type.
    ace.type = kind == "A" ? layout::ACCESS_ALLOWED_ACE_TYPE
        : kind == "D"      ? layout::ACCESS_DENIED_ACE_TYPE
        : kind == "OA"     ? layout::ACCESS_ALLOWED_OBJECT_ACE_TYPE
                           : layout::ACCESS_DENIED_OBJECT_ACE_TYPE;
    ace.flags = static_cast<std::uint8_t>(std::stoul(text.substr(a + 1, b - a - 1), nullptr, 16));
    ace.mask = static_cast<std::uint32_t>(std::stoul(text.substr(b + 1, c - b - 1), nullptr, 16));
    // The SID text must parse, because the optional from FromText is dereferenced directly.
    ace.sid = *CSid::FromText(text.substr(c + 1));
    if (ace.IsObject())
        ace.objectData.assign(4, 0); // Flags word: no GUIDs
    return ace;
}

std::string Describe(const CAce& ace)
{
    // Types other than 0, 1, 5 and 6 print as "?".
    const char* kind = ace.type == 0 ? "A" : ace.type == 1 ? "D"
        : ace.type == 5                                    ? "OA"
        : ace.type == 6                                    ? "OD"
                                                           : "?";
    char text[64];
    // Flags print as two hex digits and the mask as eight, the layout Entry reads.
    std::snprintf(text, sizeof text, "%s:%02x:%08x:", kind, ace.flags, ace.mask);
    return text + ace.sid.ToText();
}

std::vector<std::string> Describe(const CDacl& dacl)
{
    std::vector<std::string> out;
    // Entries keep their DACL order, so comparisons check order as well as content.
    for (const CAce& ace : dacl.m_entries)
        out.push_back(Describe(ace));
    return out;
}

} // namespace permix::test
