/*
 * Parses self-relative security descriptors into owner, group, raw SACL bytes and a decoded DACL,
 * and builds them back into bytes. Parse checks the header, the revision and the self-relative
 * flag and rejects offsets inside the header. It then decodes each present part and records the
 * parts' order by offset in m_layout, which Build follows to lay them out again. Entries of the
 * four access kinds are split into a fixed part, object data, SID and trailing bytes; other kinds
 * stay opaque and are copied back unchanged. Canonicalize reorders a DACL by rank before it is
 * built.
 */
#include "permix/securitydescriptor.h"

#include "permix/ntfslayout.h"

#include <algorithm>
#include <cstring>

namespace permix {
namespace {

using namespace layout;

template <typename T>
bool ReadStruct(std::span<const std::uint8_t> bytes, std::size_t offset, T& out)
{
    // Checking offset against the size first keeps bytes.size() - offset from underflowing, and
    // offset + sizeof(T) is never computed.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    // memcpy copies into out, so an offset that does not suit T's alignment does no harm.
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

template <typename T>
void AppendStruct(std::vector<std::uint8_t>& out, const T& value)
{
    // Appends the value's in-memory bytes, the reverse of ReadStruct.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

bool Fail(std::string* why, const char* reason)
{
    // why is optional; a caller that wants no reason passes null and only gets false.
    if (why)
        *why = reason;
    return false;
}

// Decodes one entry that occupies exactly the bytes of entry (its AceSize).
bool ParseAce(std::span<const std::uint8_t> entry, CAce& ace, std::string* why)
{
    ACE_HEADER header;
    // ParseAcl has already made sure the entry holds at least its header, so the result of this
    // read is not checked.
    ReadStruct(entry, 0, header);
    ace.type = header.AceType;
    ace.flags = header.AceFlags;
    if (!ace.IsAccessKind()) {
        // Any kind other than the four access kinds is kept whole, header included, so it is
        // written back byte for byte.
        ace.opaque.assign(entry.begin(), entry.end());
        return true;
    }
    std::size_t sidOffset = sizeof(ACCESS_ALLOWED_ACE);
    ACCESS_ALLOWED_ACE fixed;
    if (!ReadStruct(entry, 0, fixed))
        return Fail(why, "entry shorter than its fixed part");
    ace.mask = fixed.Mask.get();
    if (ace.IsObject()) {
        ACCESS_ALLOWED_OBJECT_ACE object;
        if (!ReadStruct(entry, 0, object))
            return Fail(why, "object entry shorter than its fixed part");
        const std::uint32_t objectFlags = object.Flags.get();
        // The SID moves past the object part and past each GUID whose flag is set. Example: with
        // both flags it starts at sizeof(ACCESS_ALLOWED_OBJECT_ACE) + 2 * GUID_SIZE.
        sidOffset = sizeof(ACCESS_ALLOWED_OBJECT_ACE);
        if (objectFlags & ACE_OBJECT_TYPE_PRESENT)
            sidOffset += GUID_SIZE;
        if (objectFlags & ACE_INHERITED_OBJECT_TYPE_PRESENT)
            sidOffset += GUID_SIZE;
        if (sidOffset > entry.size())
            return Fail(why, "object entry shorter than its GUIDs");
        // objectData holds everything between the mask and the SID, the flags word included, so
        // AppendTo can write it back as it is.
        ace.objectData.assign(entry.begin() + sizeof(ACCESS_ALLOWED_ACE), entry.begin() + sidOffset);
    }
    const auto sid = CSid::FromBinary(entry.subspan(sidOffset));
    if (!sid)
        return Fail(why, "entry holds no valid SID");
    ace.sid = *sid;
    // Bytes after the SID up to AceSize are kept, so the entry rebuilds to its parsed size.
    ace.trailing.assign(entry.begin() + sidOffset + sid->Size(), entry.end());
    return true;
}

// Checks the list at offset and decodes its entries into dacl when given. Answers
// the list's AclSize through size.
bool ParseAcl(std::span<const std::uint8_t> bytes, std::size_t offset, CDacl* dacl,
    std::size_t& size, std::string* why)
{
    ACL header;
    if (!ReadStruct(bytes, offset, header))
        return Fail(why, "list header outside the descriptor");
    if (header.AclRevision != ACL_REVISION && header.AclRevision != ACL_REVISION_DS)
        return Fail(why, "unknown list revision");
    size = header.AclSize.get();
    // AclSize must cover the header, be a multiple of 4 and end inside bytes; the header read
    // succeeding guarantees offset <= bytes.size().
    if (size < sizeof header || size % 4 != 0 || size > bytes.size() - offset)
        return Fail(why, "list size outside the descriptor");
    const auto list = bytes.subspan(offset, size);
    std::size_t at = sizeof header;
    const std::size_t count = header.AceCount.get();
    std::vector<CAce> entries;
    for (std::size_t i = 0; i < count; ++i) {
        ACE_HEADER aceHeader;
        if (!ReadStruct(list, at, aceHeader))
            return Fail(why, "entry outside its list");
        const std::size_t aceSize = aceHeader.AceSize.get();
        // list.size() - at cannot underflow, since the header read at at succeeded.
        if (aceSize < sizeof aceHeader || aceSize % 4 != 0 || aceSize > list.size() - at)
            return Fail(why, "entry size outside its list");
        CAce ace;
        if (!ParseAce(list.subspan(at, aceSize), ace, why))
            return false;
        // Without dacl the entries are still decoded, so a malformed SACL is rejected, but none
        // are kept.
        if (dacl)
            entries.push_back(std::move(ace));
        at += aceSize;
    }
    if (dacl) {
        dacl->m_revision = header.AclRevision;
        dacl->m_entries = std::move(entries);
    }
    return true;
}

bool ParseSid(std::span<const std::uint8_t> bytes, std::size_t offset, std::optional<CSid>& sid,
    std::string* why)
{
    // A SID offset must leave at least one byte; FromBinary decides whether the rest holds a SID.
    if (offset >= bytes.size())
        return Fail(why, "SID offset outside the descriptor");
    sid = CSid::FromBinary(bytes.subspan(offset));
    if (!sid)
        return Fail(why, "invalid owner or group SID");
    return true;
}

int Rank(const CAce& ace)
{
    if (!ace.IsAccessKind())
        return 8;
    // Ranks run explicit deny 0, explicit object deny 1, explicit allow 2, explicit object allow
    // 3, the inherited ones 4 to 7 in the same order, and other kinds 8. Example: an inherited
    // allow ranks 4+2=6.
    return (ace.IsInherited() ? 4 : 0) + (ace.IsDeny() ? 0 : 2) + (ace.IsObject() ? 1 : 0);
}

} // namespace

bool CAce::IsAccessKind() const
{
    return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE
        || type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE;
}

bool CAce::IsDeny() const
{
    return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE;
}

bool CAce::IsObject() const
{
    return type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE;
}

bool CAce::IsInherited() const
{
    return (flags & INHERITED_ACE) != 0;
}

std::size_t CAce::Size() const
{
    if (!IsAccessKind())
        return opaque.size();
    // Matches what AppendTo writes: fixed part, object data, SID, trailing bytes.
    return sizeof(ACCESS_ALLOWED_ACE) + objectData.size() + sid.Size() + trailing.size();
}

void CAce::AppendTo(std::vector<std::uint8_t>& out) const
{
    if (!IsAccessKind()) {
        out.insert(out.end(), opaque.begin(), opaque.end());
        return;
    }
    ACCESS_ALLOWED_ACE fixed {};
    fixed.Header.AceType = type;
    fixed.Header.AceFlags = flags;
    // AceSize is recomputed from the parts, not taken from parsing.
    fixed.Header.AceSize.set(static_cast<std::uint32_t>(Size()));
    fixed.Mask.set(mask);
    AppendStruct(out, fixed);
    out.insert(out.end(), objectData.begin(), objectData.end());
    sid.AppendTo(out);
    out.insert(out.end(), trailing.begin(), trailing.end());
}

std::size_t CDacl::Size() const
{
    std::size_t size = sizeof(ACL);
    for (const CAce& ace : m_entries)
        size += ace.Size();
    return size;
}

void CDacl::Canonicalize()
{
    // stable_sort keeps entries of equal rank in their present order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const CAce& a, const CAce& b) { return Rank(a) < Rank(b); });
}

bool CDacl::HasOtherKinds() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
        [](const CAce& ace) { return !ace.IsAccessKind(); });
}

std::optional<CDacl> CDacl::Parse(std::span<const std::uint8_t> bytes)
{
    CDacl dacl;
    std::size_t size = 0;
    if (!ParseAcl(bytes, 0, &dacl, size, nullptr))
        return std::nullopt;
    return dacl;
}

std::vector<std::uint8_t> CDacl::Build() const
{
    const std::size_t size = Size();
    // AclSize, AceCount and AceSize are 16-bit fields. A list or entry too big for them, or an
    // entry whose size is not a multiple of 4, gives an empty result, which the descriptor's Build
    // treats as failure.
    if (size > 0xFFFF || m_entries.size() > 0xFFFF)
        return {};
    for (const CAce& ace : m_entries) {
        if (ace.Size() > 0xFFFF || ace.Size() % 4 != 0)
            return {};
    }
    std::vector<std::uint8_t> out;
    out.reserve(size);
    ACL header {};
    header.AclRevision = m_revision;
    header.AclSize.set(static_cast<std::uint32_t>(size));
    header.AceCount.set(static_cast<std::uint32_t>(m_entries.size()));
    AppendStruct(out, header);
    for (const CAce& ace : m_entries)
        ace.AppendTo(out);
    return out;
}

std::optional<CSecurityDescriptor> CSecurityDescriptor::Parse(std::span<const std::uint8_t> bytes,
    std::string* why)
{
    SECURITY_DESCRIPTOR_RELATIVE header;
    if (!ReadStruct(bytes, 0, header)) {
        Fail(why, "shorter than a descriptor header");
        return std::nullopt;
    }
    CSecurityDescriptor sd;
    sd.m_revision = header.Revision;
    sd.m_sbz1 = header.Sbz1;
    sd.m_control = static_cast<std::uint16_t>(header.Control.get());
    if (sd.m_revision != SECURITY_DESCRIPTOR_REVISION) {
        Fail(why, "unknown descriptor revision");
        return std::nullopt;
    }
    if (!(sd.m_control & SE_SELF_RELATIVE)) {
        Fail(why, "not in self-relative form");
        return std::nullopt;
    }

    struct Placed {
        std::size_t offset;
        Part part;
    };
    std::vector<Placed> placed;
    const std::size_t ownerAt = header.Owner.get();
    const std::size_t groupAt = header.Group.get();
    // An ACL offset counts only when its present flag is set; a zero offset means the part is
    // absent.
    const std::size_t saclAt = (sd.m_control & SE_SACL_PRESENT) ? header.Sacl.get() : 0;
    const std::size_t daclAt = (sd.m_control & SE_DACL_PRESENT) ? header.Dacl.get() : 0;
    for (std::size_t at : {ownerAt, groupAt, saclAt, daclAt}) {
        // An offset inside the header would read the header's own bytes as a part.
        if (at != 0 && at < sizeof header) {
            Fail(why, "offset inside the descriptor header");
            return std::nullopt;
        }
    }
    if (ownerAt) {
        if (!ParseSid(bytes, ownerAt, sd.m_owner, why))
            return std::nullopt;
        placed.push_back({ownerAt, Part::Owner});
    }
    if (groupAt) {
        if (!ParseSid(bytes, groupAt, sd.m_group, why))
            return std::nullopt;
        placed.push_back({groupAt, Part::Group});
    }
    if (saclAt) {
        std::size_t size = 0;
        if (!ParseAcl(bytes, saclAt, nullptr, size, why))
            return std::nullopt;
        // The SACL is checked but stored only as its exact AclSize bytes.
        sd.m_sacl.assign(bytes.begin() + saclAt, bytes.begin() + saclAt + size);
        placed.push_back({saclAt, Part::Sacl});
    }
    if (daclAt) {
        std::size_t size = 0;
        CDacl dacl;
        if (!ParseAcl(bytes, daclAt, &dacl, size, why))
            return std::nullopt;
        sd.m_dacl = std::move(dacl);
        placed.push_back({daclAt, Part::Dacl});
    }
    // Sorting by offset records the order the parts lie in; m_layout names only the parts that are
    // present.
    std::stable_sort(placed.begin(), placed.end(),
        [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    for (const Placed& p : placed)
        sd.m_layout.push_back(p.part);
    return sd;
}

std::vector<std::uint8_t> CSecurityDescriptor::Build() const
{
    // Room for the header is reserved with zeros and filled last, once every offset is known.
    std::vector<std::uint8_t> out(sizeof(SECURITY_DESCRIPTOR_RELATIVE), 0);
    SECURITY_DESCRIPTOR_RELATIVE header {};
    header.Revision = m_revision;
    header.Sbz1 = m_sbz1;
    header.Control.set(m_control);

    // A part named in m_layout but absent is skipped; a present part missing from
    // m_layout goes after the others.
    std::vector<Part> order = m_layout;
    // Parts missing from m_layout are appended in the order SACL, DACL, owner, group.
    for (Part part : {Part::Sacl, Part::Dacl, Part::Owner, Part::Group}) {
        if (std::find(order.begin(), order.end(), part) == order.end())
            order.push_back(part);
    }
    for (Part part : order) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        switch (part) {
        case Part::Owner:
            if (m_owner) {
                header.Owner.set(offset);
                m_owner->AppendTo(out);
            }
            break;
        case Part::Group:
            if (m_group) {
                header.Group.set(offset);
                m_group->AppendTo(out);
            }
            break;
        case Part::Sacl:
            if (!m_sacl.empty()) {
                header.Sacl.set(offset);
                out.insert(out.end(), m_sacl.begin(), m_sacl.end());
            }
            break;
        case Part::Dacl:
            if (m_dacl) {
                const std::vector<std::uint8_t> list = m_dacl->Build();
                // A DACL that cannot be built fails the whole descriptor instead of being dropped.
                if (list.empty())
                    return {};
                header.Dacl.set(offset);
                out.insert(out.end(), list.begin(), list.end());
            }
            break;
        }
    }
    // Copies the finished header over the reserved bytes; an absent part keeps offset 0.
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

} // namespace permix
