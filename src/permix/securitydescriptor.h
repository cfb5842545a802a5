// The security-descriptor codec: self-relative bytes to a descriptor and back. Pure
// functions over byte buffers; reading and writing a file's descriptor lives in
// xattrio.h.
//
// A descriptor keeps everything the tool does not edit exactly as read: revision,
// control bits, owner, group, the SACL (as opaque bytes) and the order in which
// these parts were laid out. Only the DACL is decoded into entries.
#pragma once

#include "permix/sid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace permix {

// One access-control entry. For the four access kinds (allow, deny, object allow,
// object deny) mask and SID are decoded; objectData holds an object entry's Flags
// word and GUIDs, trailing any bytes after the SID. An entry of any other kind is
// kept whole in opaque (mask and SID unused).
struct CAce {
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint32_t mask = 0;
    CSid sid;
    std::vector<std::uint8_t> objectData;
    std::vector<std::uint8_t> trailing;
    std::vector<std::uint8_t> opaque;

    bool IsAccessKind() const;
    bool IsDeny() const;
    bool IsObject() const;
    bool IsInherited() const;
    std::size_t Size() const;
    void AppendTo(std::vector<std::uint8_t>& out) const;

    friend bool operator==(const CAce&, const CAce&) = default;
};

// A discretionary access list. Entries keep the order they were read or added in
// until Canonicalize.
class CDacl {
public:
    std::uint8_t m_revision = 2;
    std::vector<CAce> m_entries;

    // 8 bytes of list header plus the size of every entry.
    std::size_t Size() const;

    // Explicit entries before inherited ones; within each group deny before allow,
    // then plain before object entries. Entries of equal rank keep their order.
    // Entries of kinds other than the four access kinds go last, in their order.
    void Canonicalize();

    // Answers the bytes of the list in its current order; empty when it does not
    // fit the 16-bit size and count fields.
    std::vector<std::uint8_t> Build() const;

    bool HasOtherKinds() const;

    // Decodes a whole list (a SACL as the descriptor keeps it, say); empty when it
    // is not well formed. Entries of other kinds stay opaque.
    static std::optional<CDacl> Parse(std::span<const std::uint8_t> bytes);

    friend bool operator==(const CDacl&, const CDacl&) = default;
};

class CSecurityDescriptor {
public:
    enum class Part : std::uint8_t { Owner,
        Group,
        Sacl,
        Dacl };

    std::uint8_t m_revision = 1;
    std::uint8_t m_sbz1 = 0;
    std::uint16_t m_control = 0;
    std::optional<CSid> m_owner;
    std::optional<CSid> m_group;
    std::vector<std::uint8_t> m_sacl; // the whole list as read; empty for none
    std::optional<CDacl> m_dacl; // empty: no DACL, or a null DACL
    std::vector<Part> m_layout; // present parts in the order of their offsets

    // Empty, with a reason in why when given, unless bytes hold a well-formed
    // self-relative descriptor: revision 1, SE_SELF_RELATIVE set, every offset and
    // size inside the buffer, SIDs and lists well formed.
    static std::optional<CSecurityDescriptor> Parse(std::span<const std::uint8_t> bytes,
        std::string* why = nullptr);

    // Lays the parts out in m_layout order after the 20-byte header. Empty when
    // the DACL does not fit its size fields.
    std::vector<std::uint8_t> Build() const;

    friend bool operator==(const CSecurityDescriptor&, const CSecurityDescriptor&) = default;
};

} // namespace permix
