// The JSON writer: every text a file name can hold comes back unchanged through an
// independent parser, and what is not UTF-8 still makes a valid document.
#include "permix/json.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace permix {
namespace {

// What the writer wrote, parsed.
template <typename Write>
nlohmann::json Written(Write write)
{
    // open_memstream grows the buffer as the writer writes; buffer and size are read only after
    // the fclose below.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    {
        // The writer lives in its own block, so it is gone before the stream is closed; Finish is
        // called while the stream is still open.
        CJsonWriter json(out);
        write(json);
        json.Finish();
    }
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(text.back(), '\n');
    return nlohmann::json::parse(text);
}

TEST(permix_json_test, texts_come_back_as_they_were)
{
    // The texts include control characters, a quote, backslashes, multi-byte UTF-8 and the empty
    // string, which also becomes an empty key.
    const std::string texts[] = {
        "plain.txt",
        "quote \" and backslash \\",
        "tab\tline\nreturn\rbell\x07 escape\x1b del\x7f nul-free",
        "\x01\x1f",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x81", // é € and a folder emoji
        "C:\\Windows\\System32",
        "",
    };
    for (const std::string& text : texts) {
        const nlohmann::json parsed = Written([&](CJsonWriter& json) {
            json.BeginObject();
            // The same text is both key and value, so escaping is checked on both sides, and
            // at(text) finds the key only if it survived unchanged.
            json.Member(text, text);
            json.EndObject();
        });
        EXPECT_EQ(parsed.at(text).get<std::string>(), text);
    }
}

TEST(permix_json_test, bytes_that_are_not_utf8_become_the_replacement_character)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Each bad sequence becomes one replacement character per byte: one for the cut-short byte,
    // two for the overlong pair, three for the surrogate, four above the range.
    const Case cases[] = {
        {"a\xff"
         "b",
            "a\xef\xbf\xbd"
            "b"},
        {"\xc3", "\xef\xbf\xbd"}, // cut short
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"}, // overlong "/"
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // above U+10FFFF
    };
    for (const Case& c : cases) {
        const nlohmann::json parsed = Written([&](CJsonWriter& json) { json.String(c.bytes); });
        // JsonEscape labels a failure so the raw bytes do not garble the test log.
        EXPECT_EQ(parsed.get<std::string>(), c.text) << JsonEscape(c.bytes);
    }
}

TEST(permix_json_test, nested_values_are_separated_properly)
{
    const nlohmann::json parsed = Written([](CJsonWriter& json) {
        json.BeginArray();
        json.BeginObject();
        json.Member("a", "x");
        json.Key("b");
        json.BeginArray();
        json.Number(1);
        json.Bool(false);
        json.Null();
        json.BeginArray();
        json.EndArray();
        json.EndArray();
        json.Key("c");
        json.BeginObject();
        json.EndObject();
        json.EndObject();
        // 4294967295 is the largest 32-bit unsigned value; it must come out as that number and not
        // as a negative one.
        json.Number(4294967295u);
        json.EndArray();
    });
    // The parsed values are compared, not the text, so whitespace is ignored but every comma and
    // nesting level has to be right.
    EXPECT_EQ(parsed, nlohmann::json::parse(R"([{"a":"x","b":[1,false,null,[]],"c":{}},4294967295])"));
}

} // namespace
} // namespace permix
