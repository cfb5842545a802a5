// Progress of a long run on the terminal: the objects done so far and the folder
// being worked on, one line on standard error that is redrawn in place. It appears
// only when standard error is a terminal and the run has lasted a second, so quick
// runs, scripts and logs never see it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace permix {

class CProgress {
public:
    using Clock = std::chrono::steady_clock;

    // err: where the line goes; active: err is a terminal (nothing is ever drawn
    // otherwise); sharedTerminal: the run's own output goes to that terminal too,
    // so the line is taken away before each of its lines. columns: the terminal's
    // width. now: the clock, replaceable by a test.
    CProgress(std::FILE* err, bool active, bool sharedTerminal, std::size_t columns,
        std::function<Clock::time_point()> now = &Clock::now);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // The terminal's width (80 when it cannot be asked), and whether the streams
    // are terminals.
    static std::size_t TerminalColumns(std::FILE* terminal);
    static bool IsTerminal(std::FILE* stream);

    // One more object, in folder. Draws the line once the run has lasted a second,
    // then at most every 200 ms, and at once after Clear took it away.
    void Step(std::string_view folder);

    // Takes the line away before the run prints on the same terminal.
    void Clear();

    // Takes the line away for good: the run is over.
    void Finish();

    std::size_t Done() const { return m_done; }

private:
    void Draw();
    void Erase();

    std::FILE* m_err;
    bool m_active;
    bool m_shared;
    std::size_t m_columns;
    std::function<Clock::time_point()> m_now;
    Clock::time_point m_start;
    Clock::time_point m_lastDraw;
    std::size_t m_done = 0;
    std::string m_folder;
    bool m_shown = false;
    bool m_cleared = false;
};

// The progress line for a count and a folder, at most columns - 1 columns wide
// (so the cursor never wraps): "permix: 1234 objects, in data/sub". A folder too
// long for the line keeps its end after "..."; control characters become "?".
std::string ProgressLine(std::size_t done, std::string_view folder, std::size_t columns);

} // namespace permix
