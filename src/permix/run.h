// What one run asks beyond the command line's switches, and how it went: the
// exit status a script reads.
#pragma once

#include <atomic>

namespace permix {

class CBackup;
class CProgress;

enum : int {
    EXIT_HANDLED = 0, // every matched object handled, or nothing matched
    EXIT_USAGE = 1, // after the usage text
    EXIT_NOT_STARTED = 2, // no privilege, not NTFS, unknown account, no backup
    EXIT_OBJECT_FAILED = 3, // an object could not be read, edited or written
};

struct CRun {
    // Go through the whole scan and print what would change, writing nothing.
    bool dryRun = false;
    // Receives each object's descriptor before it is first written; none with
    // --no-backup.
    CBackup* backup = nullptr;
    // Counts the objects and shows them on a terminal; none when not wanted.
    CProgress* progress = nullptr;
    // Raised by Ctrl+C; the run looks at it between objects.
    const std::atomic<bool>* interrupt = nullptr;

    bool notStarted = false;
    bool objectFailed = false;
    // The backup could not take a record: nothing more may change.
    bool stopped = false;

    // Nothing more is to be done: the backup failed or the user interrupted.
    bool Stopping() const { return stopped || Interrupted(); }
    bool Interrupted() const { return interrupt && interrupt->load(); }

    int ExitCode() const
    {
        if (notStarted)
            return EXIT_NOT_STARTED;
        return objectFailed || stopped ? EXIT_OBJECT_FAILED : EXIT_HANDLED;
    }
};

} // namespace permix
