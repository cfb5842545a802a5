/*
 * Builds a progress line that fits the terminal's width, and draws and erases it in place on a
 * stream. Step counts every object, but it draws only after the quiet start and then at most once
 * per redraw interval, keeping the folder for the line. Clear erases the line before the run
 * prints on a shared terminal, and m_cleared then lets the next Step draw at once. Finish, also
 * run by the destructor, erases a line still on screen. m_shown and m_cleared together tell
 * whether a line is visible.
 */
#include "permix/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace permix {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// Back to the line's start and erase it.
constexpr const char* kEraseLine = "\r\x1b[K";

bool IsContinuation(char c)
{
    // UTF-8 continuation bytes have the top two bits 10, so they never start a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Columns a UTF-8 text takes, one per character.
std::size_t Columns(std::string_view text)
{
    std::size_t columns = 0;
    for (const char c : text)
        columns += IsContinuation(c) ? 0 : 1;
    return columns;
}

} // namespace

std::string ProgressLine(std::size_t done, std::string_view folder, std::size_t columns)
{
    std::string head = "permix: " + std::to_string(done) + (done == 1 ? " object" : " objects");
    std::string name;
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes could move the cursor or change the terminal, so each one becomes '?'.
        name += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    if (name.empty())
        name = ".";
    // One column is left free so the cursor never wraps; a width of 0 or 1 leaves no room at all.
    const std::size_t width = columns > 1 ? columns - 1 : 0;
    if (Columns(head) >= width)
        return head.substr(0, width);
    const std::string joint = ", in ";
    const std::size_t room = width - Columns(head);
    if (Columns(joint) + Columns(name) <= room)
        return head + joint + name;
    const std::string ellipsis = "...";
    // The folder is shown only if ", in ", "..." and at least one character fit. Example: room 9
    // fits 5+3+1, but room 8 returns the head alone.
    if (Columns(joint) + Columns(ellipsis) + 1 > room)
        return head;
    // Keep the end of the folder, cut at a character's start.
    std::size_t keep = room - Columns(joint) - Columns(ellipsis);
    std::size_t at = name.size();
    // Walks back from the end and counts a character at each start byte until keep characters are
    // taken, so the cut never splits a character.
    while (at > 0 && keep > 0) {
        --at;
        if (!IsContinuation(name[at]))
            --keep;
    }
    return head + joint + ellipsis + name.substr(at);
}

CProgress::CProgress(std::FILE* err, bool active, bool sharedTerminal, std::size_t columns,
    std::function<Clock::time_point()> now)
    : m_err(err)
    , m_active(active)
    , m_shared(sharedTerminal)
    , m_columns(columns)
    , m_now(std::move(now))
    , m_start(m_now())
{
}

CProgress::~CProgress()
{
    Finish();
}

std::size_t CProgress::TerminalColumns(std::FILE* terminal)
{
    winsize size {};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool CProgress::IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

void CProgress::Step(std::string_view folder)
{
    ++m_done;
    if (!m_active)
        return;
    const Clock::time_point now = m_now();
    if (now - m_start < kQuietStart)
        return;
    // Clear sets m_cleared, so the first Step after it redraws without waiting for the interval.
    if (m_shown && !m_cleared && now - m_lastDraw < kRedrawEvery)
        return;
    m_folder.assign(folder);
    m_lastDraw = now;
    Draw();
}

void CProgress::Draw()
{
    const std::string line = ProgressLine(m_done, m_folder, m_columns);
    std::fprintf(m_err, "%s%s", kEraseLine, line.c_str());
    std::fflush(m_err);
    m_shown = true;
    m_cleared = false;
}

void CProgress::Erase()
{
    std::fputs(kEraseLine, m_err);
    std::fflush(m_err);
}

void CProgress::Clear()
{
    // Only a shared terminal needs the line taken away, and m_cleared keeps it from being erased
    // twice.
    if (!m_shown || !m_shared || m_cleared)
        return;
    Erase();
    m_cleared = true;
}

void CProgress::Finish()
{
    if (m_shown && !m_cleared)
        Erase();
    m_shown = false;
    m_cleared = false;
}

} // namespace permix
