// Security identifiers: the binary form used inside descriptors and the text form
// "S-1-<authority>-<sub>-<sub>...".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace permix {

class CSid {
public:
    CSid() = default;
    CSid(std::uint64_t authority, std::vector<std::uint32_t> subAuthorities);

    // Reads a SID at the start of bytes; the answer's Size() tells how many bytes
    // it took. Empty when the bytes are too short, the revision is not 1 or there
    // are more than 15 sub-authorities.
    static std::optional<CSid> FromBinary(std::span<const std::uint8_t> bytes);

    // Accepts "S-1-5-32-544" (upper or lower case "S"), the authority in decimal or
    // as "0x" and 12 hex digits as Windows writes large authorities. Empty when the
    // text is no SID.
    static std::optional<CSid> FromText(std::string_view text);

    std::string ToText() const;
    std::vector<std::uint8_t> ToBinary() const;
    void AppendTo(std::vector<std::uint8_t>& out) const;
    std::size_t Size() const { return 8 + 4 * m_subAuthorities.size(); }

    std::uint64_t Authority() const { return m_authority; }
    const std::vector<std::uint32_t>& SubAuthorities() const { return m_subAuthorities; }

    friend bool operator==(const CSid&, const CSid&) = default;

private:
    std::uint64_t m_authority = 0; // 48 bits
    std::vector<std::uint32_t> m_subAuthorities;
};

} // namespace permix
