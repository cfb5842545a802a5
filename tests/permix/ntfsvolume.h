// A real NTFS volume for a test: an image made with mkntfs in a fresh temporary
// folder, mounted with "ntfs-3g -o permissions" in a mount namespace of the test
// process's own (so no other process ever sees it), with an ntfs-3g user mapping
// for "daemon" and "nobody". The volume is unmounted lazily by Unmount or the
// destructor; ntfs-3g runs in the foreground as our child and is told to end when
// the test process dies, so a crashed test leaves no mount behind either.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace permix::test {

struct ProcessResult {
    int exitCode = -1; // -1: killed at the deadline or not started
    std::string output;
};

// Runs argv[0] (a path) with the arguments, in cwd, as uid when it is not -1,
// stdout captured and stderr appended; killed after timeout.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd = ".",
    uid_t uid = static_cast<uid_t>(-1),
    std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A child whose standard output goes to a pipe of pipeBytes that the test reads
// only when it wants, so the child can be held in the middle of its run: it blocks
// once the pipe and its own buffer are full. Standard error goes to a terminal of
// its own (a pseudo-terminal of 80 columns) or, without one, to a pipe too.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::string& cwd, std::size_t pipeBytes,
        bool stderrOnTerminal);

    // Waits, bounded, until the output pipe is full; false at the deadline.
    bool WaitUntilBlocked(std::chrono::milliseconds timeout);

    void Signal(int signal);

    // Reads both outputs to their ends and waits for the child, killing it at the
    // deadline.
    void Finish(std::chrono::milliseconds timeout);

    std::string output; // standard output
    std::string errors; // standard error, as the terminal received it
    int exitCode = -1; // -1 when it did not exit by itself
    int signal = 0; // the signal that ended it

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::size_t m_pipeBytes = 0;
};

// Empty when the volume tests can run here, otherwise why not.
std::string NtfsUnavailableReason();

class NtfsVolume {
public:
    NtfsVolume();
    ~NtfsVolume();
    NtfsVolume(const NtfsVolume&) = delete;
    NtfsVolume& operator=(const NtfsVolume&) = delete;

    // Creates, mounts and prepares the volume; false with Error() on failure. The
    // volume is mounted on mountPoint, an existing folder, when one is given.
    bool Create(const std::string& mountPoint = {});
    bool Mount();
    void Unmount();

    // "ntfssecaudit -a" of the unmounted image: its output.
    ProcessResult Audit() const;

    const std::string& MountPoint() const { return m_mountPoint; }
    const std::string& Scratch() const { return m_dir; }
    const std::string& Error() const { return m_error; }

    static const char* DaemonSid() { return "S-1-5-21-3141592653-589793238-462643383-1001"; }
    static const char* NobodySid() { return "S-1-5-21-3141592653-589793238-462643383-1002"; }

private:
    std::string m_dir;
    std::string m_image;
    std::string m_mountPoint;
    std::string m_error;
    pid_t m_daemon = -1;
};

} // namespace permix::test
