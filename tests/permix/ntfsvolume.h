// A real NTFS volume for a test: an image made with mkntfs in a fresh temporary
// folder, mounted with "ntfs-3g -o permissions" in a mount namespace of the test
// process's own (so no other process ever sees it), with an ntfs-3g user mapping
// for "daemon" and "nobody". The volume is unmounted lazily by Unmount or the
// destructor; ntfs-3g runs in the foreground as our child and is told to end when
// the test process dies, so a crashed test leaves no mount behind either.
#pragma once

#include <chrono>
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

// Empty when the volume tests can run here, otherwise why not.
std::string NtfsUnavailableReason();

class NtfsVolume {
public:
    NtfsVolume();
    ~NtfsVolume();
    NtfsVolume(const NtfsVolume&) = delete;
    NtfsVolume& operator=(const NtfsVolume&) = delete;

    // Creates, mounts and prepares the volume; false with Error() on failure.
    bool Create();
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
