// On-disk layout of NT security descriptors in their self-relative form, as ntfs-3g
// hands them out through the extended attribute "system.ntfs_acl". Struct and field
// names are those of the format's own documentation, so each one can be checked
// against it. Every multi-byte integer is little-endian except the identifier
// authority of a SID, which is a 48-bit big-endian number.
//
// The structs are byte images (alignment 1); the codec copies bytes into them and
// reads fields through get(), never by casting a buffer pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace permix::layout {

// A little-endian unsigned integer of N bytes, stored as bytes.
template <std::size_t N>
struct le {
    std::uint8_t b[N];

    std::uint32_t get() const
    {
        std::uint32_t v = 0;
        for (std::size_t i = N; i-- > 0;)
            v = (v << 8) | b[i];
        return v;
    }
    void set(std::uint32_t v)
    {
        for (std::size_t i = 0; i < N; ++i, v >>= 8)
            b[i] = static_cast<std::uint8_t>(v & 0xFF);
    }
};
using le16 = le<2>;
using le32 = le<4>;
static_assert(sizeof(le16) == 2 && alignof(le16) == 1);
static_assert(sizeof(le32) == 4 && alignof(le32) == 1);

inline constexpr std::uint8_t SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr std::uint8_t SID_REVISION = 1;
inline constexpr std::uint8_t SID_MAX_SUB_AUTHORITIES = 15;
inline constexpr std::uint8_t ACL_REVISION = 2;
inline constexpr std::uint8_t ACL_REVISION_DS = 4; // needed once object entries are present

// SECURITY_DESCRIPTOR_CONTROL bits.
inline constexpr std::uint16_t SE_OWNER_DEFAULTED = 0x0001;
inline constexpr std::uint16_t SE_GROUP_DEFAULTED = 0x0002;
inline constexpr std::uint16_t SE_DACL_PRESENT = 0x0004;
inline constexpr std::uint16_t SE_DACL_DEFAULTED = 0x0008;
inline constexpr std::uint16_t SE_SACL_PRESENT = 0x0010;
inline constexpr std::uint16_t SE_SACL_DEFAULTED = 0x0020;
inline constexpr std::uint16_t SE_DACL_UNTRUSTED = 0x0040;
inline constexpr std::uint16_t SE_SERVER_SECURITY = 0x0080;
inline constexpr std::uint16_t SE_DACL_AUTO_INHERIT_REQ = 0x0100;
inline constexpr std::uint16_t SE_SACL_AUTO_INHERIT_REQ = 0x0200;
inline constexpr std::uint16_t SE_DACL_AUTO_INHERITED = 0x0400;
inline constexpr std::uint16_t SE_SACL_AUTO_INHERITED = 0x0800;
inline constexpr std::uint16_t SE_DACL_PROTECTED = 0x1000;
inline constexpr std::uint16_t SE_SACL_PROTECTED = 0x2000;
inline constexpr std::uint16_t SE_RM_CONTROL_VALID = 0x4000;
inline constexpr std::uint16_t SE_SELF_RELATIVE = 0x8000;

// ACE_HEADER.AceType values. Only the first two and the two object kinds are
// access entries the tool understands; the others are kept as opaque bytes.
inline constexpr std::uint8_t ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr std::uint8_t ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr std::uint8_t SYSTEM_AUDIT_ACE_TYPE = 2;
inline constexpr std::uint8_t SYSTEM_ALARM_ACE_TYPE = 3;
inline constexpr std::uint8_t ACCESS_ALLOWED_COMPOUND_ACE_TYPE = 4;
inline constexpr std::uint8_t ACCESS_ALLOWED_OBJECT_ACE_TYPE = 5;
inline constexpr std::uint8_t ACCESS_DENIED_OBJECT_ACE_TYPE = 6;
inline constexpr std::uint8_t ACCESS_ALLOWED_CALLBACK_ACE_TYPE = 9;

// ACE_HEADER.AceFlags bits.
inline constexpr std::uint8_t OBJECT_INHERIT_ACE = 0x01;
inline constexpr std::uint8_t CONTAINER_INHERIT_ACE = 0x02;
inline constexpr std::uint8_t NO_PROPAGATE_INHERIT_ACE = 0x04;
inline constexpr std::uint8_t INHERIT_ONLY_ACE = 0x08;
inline constexpr std::uint8_t INHERITED_ACE = 0x10;
inline constexpr std::uint8_t SUCCESSFUL_ACCESS_ACE_FLAG = 0x40; // audit entries only
inline constexpr std::uint8_t FAILED_ACCESS_ACE_FLAG = 0x80;

// ACCESS_ALLOWED_OBJECT_ACE.Flags bits: which GUIDs follow the fixed part.
inline constexpr std::uint32_t ACE_OBJECT_TYPE_PRESENT = 0x1;
inline constexpr std::uint32_t ACE_INHERITED_OBJECT_TYPE_PRESENT = 0x2;

// Access mask bits used by the tool.
inline constexpr std::uint32_t GENERIC_READ = 0x80000000;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr std::uint32_t GENERIC_EXECUTE = 0x20000000;
inline constexpr std::uint32_t GENERIC_ALL = 0x10000000;
inline constexpr std::uint32_t ACCESS_SYSTEM_SECURITY = 0x01000000;
inline constexpr std::uint32_t MAXIMUM_ALLOWED = 0x02000000;
inline constexpr std::uint32_t DELETE = 0x00010000;
inline constexpr std::uint32_t READ_CONTROL = 0x00020000;
inline constexpr std::uint32_t WRITE_DAC = 0x00040000;
inline constexpr std::uint32_t WRITE_OWNER = 0x00080000;
inline constexpr std::uint32_t SYNCHRONIZE = 0x00100000;

// What the generic bits stand for on files and folders (the file object's generic
// mapping), and every right a file or folder has.
inline constexpr std::uint32_t FILE_GENERIC_READ = 0x00120089;
inline constexpr std::uint32_t FILE_GENERIC_WRITE = 0x00120116;
inline constexpr std::uint32_t FILE_GENERIC_EXECUTE = 0x001200A0;
inline constexpr std::uint32_t FILE_ALL_ACCESS = 0x001F01FF;

struct SECURITY_DESCRIPTOR_RELATIVE {
    std::uint8_t Revision; //  0: SECURITY_DESCRIPTOR_REVISION
    std::uint8_t Sbz1; //  1: zero (resource-manager bits)
    le16 Control; //  2: SE_* bits; SE_SELF_RELATIVE always set here
    le32 Owner; //  4: byte offset of the owner SID, 0 = none
    le32 Group; //  8: byte offset of the group SID, 0 = none
    le32 Sacl; // 12: byte offset of the SACL, 0 = none
    le32 Dacl; // 16: byte offset of the DACL, 0 = none (a null DACL)
};
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);

struct ACL {
    std::uint8_t AclRevision; // 0: ACL_REVISION or ACL_REVISION_DS
    std::uint8_t Sbz1; // 1: zero
    le16 AclSize; // 2: whole list in bytes, this header included
    le16 AceCount; // 4: number of entries that follow
    le16 Sbz2; // 6: zero
};
static_assert(sizeof(ACL) == 8);

struct ACE_HEADER {
    std::uint8_t AceType; // 0: *_ACE_TYPE
    std::uint8_t AceFlags; // 1: inheritance bits
    le16 AceSize; // 2: whole entry in bytes, a multiple of 4
};
static_assert(sizeof(ACE_HEADER) == 4);

// Also the layout of ACCESS_DENIED_ACE. SidStart: the SID begins at offset 8.
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header; // 0
    le32 Mask; // 4: ACCESS_MASK
};
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 8);

// Also the layout of ACCESS_DENIED_OBJECT_ACE. ObjectType (16 bytes) follows when
// ACE_OBJECT_TYPE_PRESENT is set, then InheritedObjectType (16 bytes) when
// ACE_INHERITED_OBJECT_TYPE_PRESENT is set, then the SID.
struct ACCESS_ALLOWED_OBJECT_ACE {
    ACE_HEADER Header; // 0
    le32 Mask; // 4: ACCESS_MASK
    le32 Flags; // 8: ACE_*_PRESENT bits
};
static_assert(sizeof(ACCESS_ALLOWED_OBJECT_ACE) == 12);
inline constexpr std::size_t GUID_SIZE = 16;

// The fixed part of a SID; SubAuthorityCount little-endian 32-bit sub-authorities
// follow at offset 8, so a SID takes 8 + 4 * SubAuthorityCount bytes.
struct SID {
    std::uint8_t Revision; // 0: SID_REVISION
    std::uint8_t SubAuthorityCount; // 1: at most SID_MAX_SUB_AUTHORITIES
    std::uint8_t IdentifierAuthority[6]; // 2: big-endian 48-bit authority
};
static_assert(sizeof(SID) == 8);

} // namespace permix::layout
