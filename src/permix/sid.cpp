/*
 * Converts security identifiers between three forms: the binary layout found inside descriptors,
 * the "S-1-..." text, and the in-memory pair of a 48-bit authority and a list of sub-authorities.
 * FromBinary and FromText parse into a CSid and reject a wrong revision or too many
 * sub-authorities. ToText, AppendTo and ToBinary write a CSid back out, with ToBinary going
 * through AppendTo. In the binary form the authority is big-endian and each sub-authority is
 * little-endian, handled through the layout's le32 helper.
 */
#include "permix/sid.h"

#include "permix/ntfslayout.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace permix {

// Only the low 48 bits are kept, since the binary form has six bytes for them; 0x1000000000005
// becomes 5.
CSid::CSid(std::uint64_t authority, std::vector<std::uint32_t> subAuthorities)
    : m_authority(authority & 0xFFFFFFFFFFFFull)
    , m_subAuthorities(std::move(subAuthorities))
{
}

std::optional<CSid> CSid::FromBinary(std::span<const std::uint8_t> bytes)
{
    // The head is copied out with memcpy after the size check, so a span at any alignment can be
    // read.
    layout::SID head;
    if (bytes.size() < sizeof head)
        return std::nullopt;
    std::memcpy(&head, bytes.data(), sizeof head);
    // The count is checked before it sizes anything, so a count byte of 200 fails instead of
    // leading to a read past the data.
    if (head.Revision != layout::SID_REVISION || head.SubAuthorityCount > layout::SID_MAX_SUB_AUTHORITIES)
        return std::nullopt;
    // The head plus four bytes per sub-authority; "S-1-5-32-544" needs the head plus 8.
    const std::size_t size = sizeof head + 4u * head.SubAuthorityCount;
    if (bytes.size() < size)
        return std::nullopt;
    CSid sid;
    // The six authority bytes are read most significant first: 00 00 00 00 00 05 gives 5.
    for (std::uint8_t byte : head.IdentifierAuthority)
        sid.m_authority = (sid.m_authority << 8) | byte;
    for (std::size_t i = 0; i < head.SubAuthorityCount; ++i) {
        layout::le32 sub;
        std::memcpy(&sub, bytes.data() + sizeof head + 4 * i, sizeof sub);
        sid.m_subAuthorities.push_back(sub.get());
    }
    return sid;
}

std::optional<CSid> CSid::FromText(std::string_view text)
{
    // Fewer than four characters cannot hold "S-", a revision and an authority. The case of the
    // leading letter is ignored.
    if (text.size() < 4 || (text[0] != 'S' && text[0] != 's') || text[1] != '-')
        return std::nullopt;
    text.remove_prefix(2);

    // Splits off the next "-"-separated decimal (or 0x-hex) number.
    auto next = [&text](std::uint64_t limit, std::uint64_t& value) {
        const std::size_t dash = text.find('-');
        std::string_view part = text.substr(0, dash);
        text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
        int base = 10;
        if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
            part.remove_prefix(2);
            base = 16;
        }
        if (part.empty())
            return false;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
        // The whole part must be consumed, so "5a" fails instead of giving 5; a "0x" with no
        // digits after it is read as decimal and also fails.
        return ec == std::errc() && end == part.data() + part.size() && value <= limit;
    };

    std::uint64_t revision = 0;
    std::uint64_t authority = 0;
    // An empty rest after the revision means no authority follows, as in "S-1-".
    if (!next(0xFF, revision) || revision != layout::SID_REVISION || text.empty())
        return std::nullopt;
    // This is decided before the authority is consumed, because afterwards "S-1-5" and "S-1-5-"
    // both leave an empty text; only the second goes on to read an empty sub-authority and fail.
    const bool hasSubs = text.find('-') != std::string_view::npos;
    if (!next(0xFFFFFFFFFFFFull, authority))
        return std::nullopt;
    std::vector<std::uint32_t> subs;
    if (hasSubs) {
        while (true) {
            std::uint64_t sub = 0;
            // This is checked before next() consumes the part, since the dash that matters is the
            // one after this sub-authority.
            const bool last = text.find('-') == std::string_view::npos;
            if (!next(0xFFFFFFFFull, sub))
                return std::nullopt;
            subs.push_back(static_cast<std::uint32_t>(sub));
            // A sixteenth sub-authority ends the parse, the same limit FromBinary keeps.
            if (subs.size() > layout::SID_MAX_SUB_AUTHORITIES)
                return std::nullopt;
            if (last)
                break;
        }
    }
    return CSid(authority, std::move(subs));
}

std::string CSid::ToText() const
{
    std::string text = "S-1-";
    // Authorities of 2^32 and above are written as "0x" and 12 hex digits (2^32 gives
    // "0x000100000000"), smaller ones in decimal; FromText reads both forms back.
    if (m_authority >= (1ull << 32)) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%012llX", static_cast<unsigned long long>(m_authority));
        text += hex;
    } else {
        text += std::to_string(m_authority);
    }
    for (std::uint32_t sub : m_subAuthorities)
        text += "-" + std::to_string(sub);
    return text;
}

void CSid::AppendTo(std::vector<std::uint8_t>& out) const
{
    layout::SID head {};
    head.Revision = layout::SID_REVISION;
    head.SubAuthorityCount = static_cast<std::uint8_t>(m_subAuthorities.size());
    // The most significant byte goes first: i = 0 takes bits 40 to 47 and i = 5 takes bits 0 to 7.
    for (int i = 0; i < 6; ++i)
        head.IdentifierAuthority[i] = static_cast<std::uint8_t>(m_authority >> (8 * (5 - i)));
    const auto* p = reinterpret_cast<const std::uint8_t*>(&head);
    out.insert(out.end(), p, p + sizeof head);
    for (std::uint32_t value : m_subAuthorities) {
        layout::le32 sub;
        sub.set(value);
        // Each sub-authority is appended as four little-endian bytes.
        out.insert(out.end(), sub.b, sub.b + sizeof sub.b);
    }
}

std::vector<std::uint8_t> CSid::ToBinary() const
{
    std::vector<std::uint8_t> out;
    AppendTo(out);
    return out;
}

} // namespace permix
