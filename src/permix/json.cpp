/*
 * Escapes text for JSON strings and writes a JSON document straight to a FILE as calls arrive.
 * JsonEscape walks the text one UTF-8 sequence at a time through Utf8Length. CJsonWriter keeps one
 * flag per open object or array, plus an after-key flag. Every value-writing call goes through
 * BeforeValue, which decides whether a comma comes first. Callers pair each Begin with its End and
 * put a Key before each value inside an object.
 */
#include "permix/json.h"

namespace permix {
namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
std::size_t Utf8Length(std::string_view text)
{
    // text must not be empty; JsonEscape calls this only inside its non-empty loop. Example: C3 A9
    // gives cp = (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the length is 2.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The smallest code point each length may carry, indexed by length; C0 80 decodes to 0, below
    // 0x80, so it is rejected as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string JsonEscape(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        const std::size_t length = Utf8Length(text);
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += static_cast<char>(byte);
            }
        }
        text.remove_prefix(1);
    }
    return out;
}

CJsonWriter::CJsonWriter(std::FILE* out)
    : m_out(out)
{
}

void CJsonWriter::Raw(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), m_out);
}

// A Key has already put the comma before itself, so the value after it adds none. Otherwise the
// innermost container gets a comma only from its second value on; at top level, with an empty
// stack, nothing is added.
void CJsonWriter::BeforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasValue.empty()) {
        if (m_hasValue.back())
            Raw(",");
        m_hasValue.back() = true;
    }
}

void CJsonWriter::BeginObject()
{
    BeforeValue();
    Raw("{");
    m_hasValue.push_back(false);
}

void CJsonWriter::EndObject()
{
    Raw("}");
    m_hasValue.pop_back();
}

void CJsonWriter::BeginArray()
{
    BeforeValue();
    Raw("[");
    m_hasValue.push_back(false);
}

void CJsonWriter::EndArray()
{
    Raw("]");
    m_hasValue.pop_back();
}

void CJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    Raw("\"" + JsonEscape(key) + "\":");
    m_afterKey = true;
}

void CJsonWriter::String(std::string_view text)
{
    BeforeValue();
    Raw("\"" + JsonEscape(text) + "\"");
}

void CJsonWriter::Number(std::uint64_t value)
{
    BeforeValue();
    Raw(std::to_string(value));
}

void CJsonWriter::Bool(bool value)
{
    BeforeValue();
    Raw(value ? "true" : "false");
}

void CJsonWriter::Null()
{
    BeforeValue();
    Raw("null");
}

// The flush pushes out whatever the FILE still buffers, so the document is on the stream before
// the caller goes on.
void CJsonWriter::Finish()
{
    Raw("\n");
    std::fflush(m_out);
}

} // namespace permix
