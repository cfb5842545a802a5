/*
 * Tests wildcard matching and the CMyFileFind folder search. MatchWildcard is tried on pairs of
 * pattern and name. CMyFileFind runs against a temporary folder holding two subfolders, three
 * empty files and a link to a folder. FindAll first collects the matches of a pattern, and
 * FindNext then steps through them, with GetFilePath and IsDirectory describing the current one.
 * Failures are read back through GetLastError.
 */
#include "permix/filefind.h"
#include "permix/lasterror.h"
#include "support/casename.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace permix {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool match;
};

// Names the case in test listings.
void PrintTo(const WildcardCase& c, std::ostream* os)
{
    *os << c.pattern << " ~ " << c.name;
}

class permix_wildcard_test : public ::testing::TestWithParam<WildcardCase> { };

TEST_P(permix_wildcard_test, follows_windows_rules)
{
    EXPECT_EQ(MatchWildcard(GetParam().pattern, GetParam().name), GetParam().match)
        << GetParam().pattern << " vs " << GetParam().name;
}

// Matching ignores case, for ASCII and beyond. "*.*" and "readme." also match names without a dot,
// "?" takes exactly one character, and an empty pattern matches nothing.
INSTANTIATE_TEST_SUITE_P(
    permix, permix_wildcard_test,
    ::testing::Values(WildcardCase {"*.*", "readme", true}, WildcardCase {"*.*", "a.b.c", true},
        WildcardCase {"*.*", ".", true}, WildcardCase {"*", "anything.txt", true},
        WildcardCase {"*.txt", "notes.TXT", true}, WildcardCase {"*.txt", "notes.txt.bak", false},
        WildcardCase {"*.TXT", "a.txt", true}, WildcardCase {"?.c", "x.c", true},
        WildcardCase {"?.c", "xy.c", false}, WildcardCase {"?.c", ".c", false},
        WildcardCase {"readme.*", "readme", true}, WildcardCase {"readme.*", "README.md", true},
        WildcardCase {"readme.", "readme", true}, WildcardCase {"data", "DATA", true},
        WildcardCase {"data", "data2", false}, WildcardCase {"a*b*c", "aXXbYYc", true},
        WildcardCase {"a*b*c", "aXXbYY", false}, WildcardCase {"ÄRGER.*", "ärger.txt", true},
        WildcardCase {"", "x", false}),
    [](const ::testing::TestParamInfo<WildcardCase>& info) {
        return testing_support::SpelledName(info.param.pattern) + "_on_" + testing_support::SpelledName(info.param.name);
    });

class permix_file_find_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so templ then holds the path of the created
        // folder.
        char templ[] = "/tmp/permix-find-XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        m_dir = templ;
        std::filesystem::create_directory(m_dir + "/sub");
        std::filesystem::create_directory(m_dir + "/other");
        // Each file is created empty and its descriptor closed at once, because only the names
        // matter.
        for (const char* f : {"a.txt", "B.TXT", "c.log"})
            close(open((m_dir + "/" + f).c_str(), O_CREAT | O_WRONLY, 0644));
        std::filesystem::create_directory_symlink(m_dir + "/sub", m_dir + "/linkdir");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::vector<std::string> Names(CMyFileFind& find, bool dirsOnly = false)
    {
        std::vector<std::string> names;
        // The search is drained and then sorted, so the tests do not depend on the order of
        // matches; dirsOnly keeps only what IsDirectory reports.
        while (find.FindNext())
            if (!dirsOnly || find.IsDirectory())
                names.push_back(find.GetFilePath());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_dir;
};

TEST_F(permix_file_find_test, collects_matches_with_the_patterns_folder)
{
    CMyFileFind find;
    ASSERT_EQ(find.FindAll(m_dir + "/*.txt"), 1);
    // Both names match case-insensitively and keep the pattern's folder prefix. Sorting by byte
    // value puts "B.TXT" before "a.txt".
    EXPECT_EQ(Names(find), (std::vector<std::string> {m_dir + "/B.TXT", m_dir + "/a.txt"}));
}

TEST_F(permix_file_find_test, a_link_to_a_folder_is_no_folder)
{
    CMyFileFind find;
    ASSERT_EQ(find.FindAll(m_dir + "/*.*"), 1);
    // linkdir is missing from the folders even though it points at sub, while "." and ".." are
    // listed.
    EXPECT_EQ(Names(find, true),
        (std::vector<std::string> {m_dir + "/.", m_dir + "/..", m_dir + "/other", m_dir + "/sub"}));
}

TEST_F(permix_file_find_test, no_match_and_missing_folder_fail_with_enoent)
{
    CMyFileFind find;
    EXPECT_EQ(find.FindAll(m_dir + "/*.doc"), 0);
    EXPECT_EQ(GetLastError(), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(find.FindAll(m_dir + "/missing/*.*"), 0);
    EXPECT_EQ(GetLastError(), static_cast<std::uint32_t>(ENOENT));
    // After a failed FindAll there is nothing to step through.
    EXPECT_EQ(find.FindNext(), 0);
}

TEST_F(permix_file_find_test, relative_pattern_keeps_relative_paths)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    CMyFileFind find;
    const int found = find.FindAll("sub");
    // The working folder is restored before any ASSERT can return early, so a failure never leaves
    // the process inside the folder TearDown removes.
    std::filesystem::current_path(previous);
    ASSERT_EQ(found, 1);
    ASSERT_EQ(find.FindNext(), 1);
    EXPECT_EQ(find.GetFilePath(), "sub");
    EXPECT_TRUE(find.IsDirectory());
    EXPECT_FALSE(find.IsDots());
}

} // namespace
} // namespace permix
