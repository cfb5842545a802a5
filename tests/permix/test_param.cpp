/*
 * Table-driven tests for the command-line parser and the start-up path. MaskCase rows give
 * ParseMask a string of letters and say whether it should accept it and which bits it should
 * leave. SwitchCase rows give CMyParam::ParseCommandLine a whole argument list and check every
 * field it fills. RunTool calls RunPermix with its output captured in memory, so the usage text,
 * the invalid-parameter message and the exit code can be checked before any file is touched.
 * PrintTo and the name lambda label each case in test listings.
 */
#include "permix/param.h"
#include "permix/tool.h"
#include "support/casename.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace permix {
namespace {

// One letter string, whether ParseMask should accept it, and the mask it should leave behind.
struct MaskCase {
    const char* letters;
    bool valid;
    std::uint32_t mask;
};

// Names the case in test listings.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << "\"" << c.letters << "\"";
}

class permix_mask_letters_test : public ::testing::TestWithParam<MaskCase> { };

TEST_P(permix_mask_letters_test, build_the_mask)
{
    // The mask starts at zero, so it holds only what ParseMask sets; the "RZW" row shows the
    // letters it knows still count when the result is false.
    std::uint32_t mask = 0;
    EXPECT_EQ(ParseMask(GetParam().letters, mask), GetParam().valid) << GetParam().letters;
    EXPECT_EQ(mask, GetParam().mask) << GetParam().letters;
}

// Letters are read without regard to case and OR'd together: "rwxdpo" gives
// 0x80000000|0x40000000|0x20000000|0x00010000|0x00040000|0x00080000 = 0xE00D0000. "N" sets all 32
// bits whether it comes before or after R, and "RZW" fails but keeps R|W = 0xC0000000.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_mask_letters_test,
    ::testing::Values(MaskCase {"", true, 0}, MaskCase {"R", true, 0x80000000}, MaskCase {"w", true, 0x40000000},
        MaskCase {"X", true, 0x20000000}, MaskCase {"D", true, 0x00010000},
        MaskCase {"P", true, 0x00040000}, MaskCase {"O", true, 0x00080000},
        MaskCase {"A", true, 0x10000000}, MaskCase {"rwxdpo", true, 0xE00D0000},
        MaskCase {"RN", true, 0xFFFFFFFF}, MaskCase {"NR", true, 0xFFFFFFFF},
        MaskCase {"n", true, 0xFFFFFFFF},
        // an unknown letter spoils the parameter, the others still count
        MaskCase {"Z", false, 0}, MaskCase {"RZW", false, 0xC0000000}),
    testing_support::CaseName());

// Each field is compared with the CMyParam member of the same meaning; files, folders and subdirs
// are ints, and invalid holds 0 or 1.
struct SwitchCase {
    std::vector<const char*> args;
    int invalid;
    const char* strInvalid;
    std::uint32_t params;
    int files, folders, subdirs;
    std::uint32_t mode;
    std::uint32_t inheritMask;
    const char* name;
    const char* pattern;
};

// Names the case in test listings.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << "permix";
    for (const char* a : c.args)
        *os << " " << a;
}

class permix_switch_parsing_test : public ::testing::TestWithParam<SwitchCase> { };

TEST_P(permix_switch_parsing_test, fills_the_parameters)
{
    const SwitchCase& c = GetParam();
    // The program name goes first because ParseCommandLine takes the full argc/argv, so each case
    // lists only the arguments after it.
    std::vector<const char*> argv {"permix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CMyParam p;
    p.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(p.m_bInvalid, c.invalid);
    EXPECT_EQ(p.m_strInvalid, c.strInvalid);
    EXPECT_EQ(p.m_nParams, c.params);
    EXPECT_EQ(p.m_bFiles, c.files);
    EXPECT_EQ(p.m_bFolders, c.folders);
    EXPECT_EQ(p.m_bSubdirs, c.subdirs);
    EXPECT_EQ(p.m_nMode, c.mode);
    EXPECT_EQ(p.m_nInheritMask, c.inheritMask);
    EXPECT_EQ(p.m_strName, c.name);
    EXPECT_EQ(p.m_strFiles, c.pattern);
}

// With no arguments, files and folders are both 1. Trailing slashes leave the pattern ("data///"
// becomes "data"). Upper-case switches work, and -d with -F clears both kinds. An operand after
// the third is not counted. Of -x and -n the later one wins (-n gives 2, -x gives 1). A bad switch
// is stored without its dash, and a bad mask is stored whole ("RQ"). A bad switch or mask still
// leaves the operand count and names in place.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_switch_parsing_test,
    ::testing::Values(
        SwitchCase {{}, 0, "", 0, 1, 1, 0, 0, 0, "", ""},
        SwitchCase {{"R", "daemon", "data/"}, 0, "", 3, 1, 1, 0, 0, 0, "daemon", "data"},
        SwitchCase {{"R", "daemon", "data///"}, 0, "", 3, 1, 1, 0, 0, 0, "daemon", "data"},
        SwitchCase {{"-S", "-d", "-F", "R", "x", "/abs/*.*", "extra"}, 0, "", 3, 0, 0, 1, 0, 0, "x", "/abs/*.*"},
        SwitchCase {{"-x", "-n", "R", "x", "p"}, 0, "", 3, 1, 1, 0, 2, 0, "x", "p"},
        SwitchCase {{"-n", "-X", "R", "x", "p"}, 0, "", 3, 1, 1, 0, 1, 0, "x", "p"},
        SwitchCase {{"-i=", "R", "x", "p"}, 0, "", 3, 1, 1, 0, 0, 0, "x", "p"},
        SwitchCase {{"-I=rw", "R", "x", "p"}, 0, "", 3, 1, 1, 0, 0, 0xC0000000, "x", "p"},
        SwitchCase {{"-i=Z", "R", "x", "p"}, 1, "i=Z", 3, 1, 1, 0, 0, 0, "x", "p"},
        SwitchCase {{"-q", "R", "x", "p"}, 1, "q", 3, 1, 1, 0, 0, 0, "x", "p"},
        SwitchCase {{"-sd", "R"}, 1, "sd", 1, 1, 1, 0, 0, 0, "", ""},
        SwitchCase {{"RQ", "x", "p"}, 1, "RQ", 3, 1, 1, 0, 0, 0, "x", "p"},
        SwitchCase {{"R", "BUILTIN\\Users"}, 0, "", 2, 1, 1, 0, 0, 0, "BUILTIN\\Users", ""}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) {
        // Argument names are joined with underscores; an empty list would give an empty name,
        // which gtest refuses, so it gets "no_arguments".
        std::string name;
        for (const char* a : info.param.args)
            name += (name.empty() ? "" : "_") + testing_support::SpelledName(a);
        return name.empty() ? std::string("no_arguments") : name;
    });

// The start-up checks that come before any file is looked at.
std::string RunTool(std::vector<const char*> args, int& code)
{
    // The program name is put in front, as in the parser test; code receives RunPermix's return
    // value, and the text is read only after fclose.
    args.insert(args.begin(), "permix");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    code = RunPermix(static_cast<int>(args.size()), args.data(), out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Usage and invalid parameters exit with 1; --help and --version exit with 0. Two operands alone
// print only the usage. "--bogus" is reported as "-bogus", with one dash dropped as for short
// switches.
TEST(permix_start_up_test, usage_and_exit_codes)
{
    int code = -1;
    EXPECT_EQ(RunTool({}, code), UsageText());
    EXPECT_EQ(code, 1);
    EXPECT_EQ(RunTool({"R", "daemon"}, code), UsageText());
    EXPECT_EQ(code, 1);
    EXPECT_EQ(RunTool({"-i=Z", "R", "daemon", "x"}, code), std::string("Invalid param: i=Z\n") + UsageText());
    EXPECT_EQ(code, 1);
    EXPECT_EQ(RunTool({"--bogus", "R", "daemon", "x"}, code), std::string("Invalid param: -bogus\n") + UsageText());
    EXPECT_EQ(code, 1);
    const std::string help = RunTool({"--help"}, code);
    EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
    EXPECT_NE(help.find("--restore <File>\t"), std::string::npos);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RunTool({"--version"}, code).rfind("permix ", 0), 0u);
    EXPECT_EQ(code, 0);
}

// The long options take no switches and no mask, and each needs its operands.
TEST(permix_start_up_test, long_options_refuse_what_does_not_belong)
{
    struct Case {
        std::vector<const char*> args;
        const char* invalid;
    };
    // A null invalid means the usage alone is printed; every row exits with 1. "--show -q x" names
    // "q", while a bare "--restore" names "-restore".
    const Case cases[] = {
        {{"--show"}, nullptr},
        {{"--show", "-s", "x"}, nullptr},
        {{"--show", "-q", "x"}, "q"},
        {{"--restore"}, "-restore"},
        {{"--restore", "b.txt", "x"}, nullptr},
        {{"--restore=", "--dry-run"}, nullptr},
        {{"--show", "--restore", "b.txt", "x"}, nullptr},
        {{"--dry-run", "R", "daemon"}, nullptr},
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string expected = c.invalid ? std::string("Invalid param: ") + c.invalid + "\n" + UsageText()
                                               : std::string(UsageText());
        // The cases have no names, so the argument count and first argument identify a failing
        // row.
        EXPECT_EQ(RunTool(c.args, code), expected) << c.args.size() << " " << c.args[0];
        EXPECT_EQ(code, 1);
    }
}

// Every usage line ends in "\r\n", and the find('/') check allows no slash anywhere, so switches
// appear only with a dash.
TEST(permix_start_up_test, usage_text_lines)
{
    const std::string usage = UsageText();
    EXPECT_EQ(usage.rfind("USE: PERMIX [-s] [-d | -f] [-x | -n] [-i=<Mask>] <Mask> <Name> <Files> \r\n", 0), 0u);
    EXPECT_NE(usage.find("-d\tAdd access user  to the FOLDERS only\r\n"), std::string::npos);
    EXPECT_NE(usage.find("-x\tReplase only if Name already exist\r\n"), std::string::npos);
    EXPECT_NE(usage.find("\r\n-i=<Mask>\tFolder inherit mask\r\n-s\tSubdir scan\r\n"), std::string::npos);
    EXPECT_EQ(usage.find('/'), std::string::npos);
    const std::string last = "-n\tAdd if Name non exist\r\n";
    EXPECT_EQ(usage.substr(usage.size() - last.size()), last);
}

} // namespace
} // namespace permix
