// A streaming JSON writer for the tool's reports to scripts: values go out as they
// are written, so a report on a large tree is never held in memory whole.
//
// Texts are taken as UTF-8. Quotes, backslashes and control characters are
// escaped; a byte that starts no valid UTF-8 sequence becomes U+FFFD, so the
// document is always valid JSON even for a name that is not UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace permix {

class CJsonWriter {
public:
    explicit CJsonWriter(std::FILE* out);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The key of the next value inside an object.
    void Key(std::string_view key);

    void String(std::string_view text);
    void Number(std::uint64_t value);
    void Bool(bool value);
    void Null();

    // Key and value at once.
    void Member(std::string_view key, std::string_view text)
    {
        Key(key);
        String(text);
    }

    // Ends the document with a line feed once every object and array is closed.
    void Finish();

private:
    void BeforeValue();
    void Raw(std::string_view text);

    std::FILE* m_out;
    // One entry per open object or array: whether a value has been written in it.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};

// text as the body of a JSON string, without the quotes.
std::string JsonEscape(std::string_view text);

} // namespace permix
