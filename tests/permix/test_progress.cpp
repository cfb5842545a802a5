// The progress line: quiet for the first second and when standard error is no
// terminal, redrawn at most five times a second, out of the way of the run's own
// lines, gone at the end.
#include "permix/progress.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace permix {
namespace {

using namespace std::chrono_literals;

TEST(permix_progress_test, line_fits_the_terminal)
{
    struct Case {
        std::size_t done;
        const char* folder;
        std::size_t columns;
        const char* line;
    };
    const Case cases[] = {
        {1, "data", 80, "permix: 1 object, in data"},
        {1234, "", 80, "permix: 1234 objects, in ."},
        {7, "tree/sub/deep/deeper", 40, "permix: 7 objects, in ...ub/deep/deeper"},
        // Cut at a character's start, never inside one.
        {7, "tree/d\xc3\xa9j\xc3\xa0", 30, "permix: 7 objects, in ...d\xc3\xa9j\xc3\xa0"},
        {7, "bad\x1b]0;title\x07name", 80, "permix: 7 objects, in bad?]0;title?name"},
        {7, "tree", 20, "permix: 7 objects"},
        {123456, "tree", 10, "permix: 1"},
    };
    for (const Case& c : cases) {
        const std::string line = ProgressLine(c.done, c.folder, c.columns);
        EXPECT_EQ(line, c.line) << c.columns;
    }
}

class permix_progress_run_test : public ::testing::Test {
protected:
    permix_progress_run_test() { m_err = open_memstream(&m_buffer, &m_size); }
    ~permix_progress_run_test() override
    {
        std::fclose(m_err);
        std::free(m_buffer);
    }

    std::string Written()
    {
        std::fflush(m_err);
        std::string text(m_buffer, m_size);
        return text.substr(std::exchange(m_seen, m_size));
    }

    CProgress Make(bool active, bool shared)
    {
        return CProgress(m_err, active, shared, 80, [this] { return m_now; });
    }

    std::FILE* m_err = nullptr;
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::size_t m_seen = 0;
    CProgress::Clock::time_point m_now {};
};

TEST_F(permix_progress_run_test, appears_after_a_second_and_at_most_every_200_ms)
{
    CProgress progress = Make(true, false);
    progress.Step("a");
    m_now += 999ms;
    progress.Step("a");
    EXPECT_EQ(Written(), "");
    m_now += 1ms;
    progress.Step("a/b");
    EXPECT_EQ(Written(), "\r\x1b[Kpermix: 3 objects, in a/b");
    m_now += 199ms;
    progress.Step("a/c");
    EXPECT_EQ(Written(), "");
    m_now += 1ms;
    progress.Step("a/d");
    EXPECT_EQ(Written(), "\r\x1b[Kpermix: 5 objects, in a/d");
    // The run's own lines go to standard output elsewhere: the line stays.
    progress.Clear();
    EXPECT_EQ(Written(), "");
    progress.Finish();
    EXPECT_EQ(Written(), "\r\x1b[K");
    EXPECT_EQ(progress.Done(), 5u);
}

TEST_F(permix_progress_run_test, makes_way_for_lines_on_the_same_terminal)
{
    CProgress progress = Make(true, true);
    m_now += 2s;
    progress.Step("a");
    EXPECT_EQ(Written(), "\r\x1b[Kpermix: 1 object, in a");
    progress.Clear();
    progress.Clear();
    EXPECT_EQ(Written(), "\r\x1b[K");
    // Drawn again at the next object, however soon.
    progress.Step("a");
    EXPECT_EQ(Written(), "\r\x1b[Kpermix: 2 objects, in a");
    progress.Clear();
    Written();
    progress.Finish();
    EXPECT_EQ(Written(), "");
}

TEST_F(permix_progress_run_test, silent_when_standard_error_is_no_terminal)
{
    {
        CProgress progress = Make(false, false);
        for (int i = 0; i < 10; ++i) {
            m_now += 1s;
            progress.Step("a");
        }
        progress.Clear();
        EXPECT_EQ(progress.Done(), 10u);
    }
    EXPECT_EQ(Written(), "");
}

} // namespace
} // namespace permix
