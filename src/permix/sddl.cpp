/*
 * Renders parsed descriptors and masks as text, both as SDDL strings and in icacls-style notation
 * for rights and inheritance. ToSddl writes owner, group, DACL and SACL in that order. Each list
 * is its control letters followed by one parenthesized text per entry, built from type, flags,
 * rights, object GUIDs and account. Whole-value tables give the first exact match, while bit
 * tables add every code whose bits are set, in table order. RightsText and InheritanceText do not
 * touch the SDDL path and use their own tables.
 */
#include "permix/sddl.h"

#include "permix/ntfslayout.h"

#include <cstdio>

namespace permix {
namespace {

using namespace layout;

struct Code {
    const char* code;
    std::uint32_t value;
};

struct SidCode {
    const char* code;
    const char* sid;
};

// Maps a SID's text form to its code; text not listed is printed as it is.
constexpr SidCode kSidCodes[] = {
    {"WD", "S-1-1-0"},
    {"CO", "S-1-3-0"},
    {"CG", "S-1-3-1"},
    {"OW", "S-1-3-4"},
    {"NU", "S-1-5-2"},
    {"IU", "S-1-5-4"},
    {"SU", "S-1-5-6"},
    {"AN", "S-1-5-7"},
    {"PS", "S-1-5-10"},
    {"AU", "S-1-5-11"},
    {"RC", "S-1-5-12"},
    {"SY", "S-1-5-18"},
    {"LS", "S-1-5-19"},
    {"NS", "S-1-5-20"},
    {"BA", "S-1-5-32-544"},
    {"BU", "S-1-5-32-545"},
    {"BG", "S-1-5-32-546"},
    {"PU", "S-1-5-32-547"},
    {"AO", "S-1-5-32-548"},
    {"SO", "S-1-5-32-549"},
    {"PO", "S-1-5-32-550"},
    {"BO", "S-1-5-32-551"},
    {"RE", "S-1-5-32-552"},
    {"RD", "S-1-5-32-555"},
    {"NO", "S-1-5-32-556"},
    {"IS", "S-1-5-32-568"},
    {"AC", "S-1-15-2-1"},
    {"HI", "S-1-16-12288"},
};

// Every set bit of an entry's flags adds its code, in the order of this table.
constexpr Code kSddlFlags[] = {
    {"OI", OBJECT_INHERIT_ACE},
    {"CI", CONTAINER_INHERIT_ACE},
    {"NP", NO_PROPAGATE_INHERIT_ACE},
    {"IO", INHERIT_ONLY_ACE},
    {"ID", INHERITED_ACE},
    {"SA", 0x40},
    {"FA", 0x80},
};

// Tried before the single codes, so a mask equal to one of these prints as that one code.
constexpr Code kSddlWholeRights[] = {
    {"FA", 0x001F01FF}, {"FR", 0x00120089}, {"FW", 0x00120116}, {"FX", 0x001200A9}};

constexpr Code kSddlRightCodes[] = {
    {"GA", GENERIC_ALL},
    {"GR", GENERIC_READ},
    {"GW", GENERIC_WRITE},
    {"GX", GENERIC_EXECUTE},
    {"SD", DELETE},
    {"RC", 0x00020000},
    {"WD", WRITE_DAC},
    {"WO", WRITE_OWNER},
};

// Compared with the whole mask before any single right is listed.
constexpr Code kIcaclsSets[] = {
    {"F", 0x001F01FF}, {"M", 0x001301BF}, {"RX", 0x001200A9}, {"R", 0x00120089}, {"W", 0x00100116}};

constexpr Code kIcaclsRights[] = {
    {"GR", GENERIC_READ},
    {"GW", GENERIC_WRITE},
    {"GE", GENERIC_EXECUTE},
    {"GA", GENERIC_ALL},
    {"MA", 0x02000000},
    {"AS", ACCESS_SYSTEM_SECURITY},
    {"DE", DELETE},
    {"RC", 0x00020000},
    {"WDAC", WRITE_DAC},
    {"WO", WRITE_OWNER},
    {"S", 0x00100000},
    {"RD", 0x00000001},
    {"WD", 0x00000002},
    {"AD", 0x00000004},
    {"REA", 0x00000008},
    {"WEA", 0x00000010},
    {"X", 0x00000020},
    {"DC", 0x00000040},
    {"RA", 0x00000080},
    {"WA", 0x00000100},
};

std::string Hex(std::uint32_t value)
{
    char text[16];
    // Lowercase hex with a 0x prefix, e.g. 255 becomes 0xff.
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string SidText(const CSid& sid)
{
    const std::string text = sid.ToText();
    for (const SidCode& known : kSidCodes) {
        if (text == known.sid)
            return known.code;
    }
    return text;
}

std::string SddlRights(std::uint32_t mask)
{
    for (const Code& whole : kSddlWholeRights) {
        if (mask == whole.value)
            return whole.code;
    }
    std::string text;
    std::uint32_t left = mask;
    for (const Code& right : kSddlRightCodes) {
        if (mask & right.value) {
            text += right.code;
            left &= ~right.value;
        }
    }
    // Falls back to hex for the whole mask when any bit has no code or the mask is zero. Example:
    // GENERIC_READ|GENERIC_WRITE gives GRGW, but adding bit 0x1 leaves it uncleared, so hex is
    // printed.
    return left == 0 && !text.empty() ? text : Hex(mask);
}

std::string Guid(const std::uint8_t* b)
{
    char text[40];
    // The first three fields are stored little-endian and so are printed with their bytes
    // reversed; the last eight bytes are printed in order.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3],
        b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// An entry's text. Audit and alarm entries (kept opaque) share the layout of an
// allow entry.
std::string EntryText(const CAce& ace)
{
    const char* type = nullptr;
    std::uint32_t mask = ace.mask;
    std::optional<CSid> sid = ace.sid;
    switch (ace.type) {
    case ACCESS_ALLOWED_ACE_TYPE: type = "A"; break;
    case ACCESS_DENIED_ACE_TYPE: type = "D"; break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE: type = "OA"; break;
    case ACCESS_DENIED_OBJECT_ACE_TYPE: type = "OD"; break;
    case SYSTEM_AUDIT_ACE_TYPE:
    case SYSTEM_ALARM_ACE_TYPE:
        type = ace.type == SYSTEM_AUDIT_ACE_TYPE ? "AU" : "AL";
        // Raw audit and alarm bytes are read with the allow layout: the mask from bytes 4 to 7,
        // little-endian, and the SID from byte 8.
        if (ace.opaque.size() < 8)
            return "(?" + std::to_string(ace.type) + ")";
        mask = static_cast<std::uint32_t>(ace.opaque[4]) | static_cast<std::uint32_t>(ace.opaque[5]) << 8
            | static_cast<std::uint32_t>(ace.opaque[6]) << 16 | static_cast<std::uint32_t>(ace.opaque[7]) << 24;
        sid = CSid::FromBinary(std::span<const std::uint8_t>(ace.opaque).subspan(8));
        break;
    default: return "(?" + std::to_string(ace.type) + ")";
    }
    if (!sid)
        return "(?" + std::to_string(ace.type) + ")";
    std::string flags;
    for (const Code& flag : kSddlFlags) {
        if (ace.flags & flag.value)
            flags += flag.code;
    }
    std::string objectType;
    std::string inheritedType;
    // objectData begins with a 4-byte flags word. Each GUID is read only if its flag is set and
    // its bytes are there, the object type first.
    if (ace.IsObject() && ace.objectData.size() >= 4) {
        const std::uint8_t* data = ace.objectData.data();
        std::size_t at = 4;
        if ((data[0] & ACE_OBJECT_TYPE_PRESENT) && ace.objectData.size() >= at + GUID_SIZE) {
            objectType = Guid(data + at);
            at += GUID_SIZE;
        }
        if ((data[0] & ACE_INHERITED_OBJECT_TYPE_PRESENT) && ace.objectData.size() >= at + GUID_SIZE)
            inheritedType = Guid(data + at);
    }
    // All six fields are written, with their semicolons, even when empty, e.g. (A;OICI;FA;;;SY).
    return std::string("(") + type + ";" + flags + ";" + SddlRights(mask) + ";" + objectType + ";" + inheritedType
        + ";" + SidText(*sid) + ")";
}

std::string ListText(const CDacl& list, bool isProtected, bool autoInherited, bool autoInheritRequested)
{
    std::string text;
    // Control letters come before the entries in the order P, AR, AI.
    if (isProtected)
        text += "P";
    if (autoInheritRequested)
        text += "AR";
    if (autoInherited)
        text += "AI";
    for (const CAce& ace : list.m_entries)
        text += EntryText(ace);
    return text;
}

} // namespace

std::string ToSddl(const CSecurityDescriptor& sd)
{
    std::string text;
    if (sd.m_owner)
        text += "O:" + SidText(*sd.m_owner);
    if (sd.m_group)
        text += "G:" + SidText(*sd.m_group);
    // A DACL that is flagged present but has no parsed list prints as NO_ACCESS_CONTROL.
    if (sd.m_dacl) {
        text += "D:"
            + ListText(*sd.m_dacl, sd.m_control & SE_DACL_PROTECTED, sd.m_control & SE_DACL_AUTO_INHERITED,
                sd.m_control & 0x0100);
    } else if (sd.m_control & SE_DACL_PRESENT) {
        text += "D:NO_ACCESS_CONTROL";
    }
    // The SACL is kept as raw bytes and parsed only for display; bytes that do not parse print as
    // S:?.
    if (!sd.m_sacl.empty()) {
        const auto sacl = CDacl::Parse(sd.m_sacl);
        text += "S:"
            + (sacl ? ListText(*sacl, sd.m_control & SE_SACL_PROTECTED, sd.m_control & SE_SACL_AUTO_INHERITED,
                   sd.m_control & 0x0200)
                    : std::string("?"));
    }
    return text;
}

std::string RightsText(std::uint32_t mask)
{
    // All bits set prints as N, and zero as 0, before any set is tried.
    if (mask == 0xFFFFFFFF)
        return "N";
    if (mask == 0)
        return "0";
    for (const Code& set : kIcaclsSets) {
        if (mask == set.value)
            return set.code;
    }
    std::string text;
    std::uint32_t left = mask;
    for (const Code& right : kIcaclsRights) {
        if (mask & right.value) {
            text += (text.empty() ? "" : ",") + std::string(right.code);
            left &= ~right.value;
        }
    }
    // Bits no code covers are joined as one hex value. Example: 0x1|0x200 gives RD,0x200.
    if (left != 0)
        text += (text.empty() ? "" : ",") + Hex(left);
    return text;
}

std::string InheritanceText(std::uint8_t flags)
{
    std::string text;
    // The flags are printed in the fixed order I, OI, CI, NP, IO.
    if (flags & INHERITED_ACE)
        text += "(I)";
    if (flags & OBJECT_INHERIT_ACE)
        text += "(OI)";
    if (flags & CONTAINER_INHERIT_ACE)
        text += "(CI)";
    if (flags & NO_PROPAGATE_INHERIT_ACE)
        text += "(NP)";
    if (flags & INHERIT_ONLY_ACE)
        text += "(IO)";
    return text;
}

} // namespace permix
