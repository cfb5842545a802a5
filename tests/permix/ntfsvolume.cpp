/*
 * Runs the outside programs the PERMIX tests need and manages a throwaway NTFS volume. RunProcess
 * and ChildProcess fork, send output into pipes (or a pseudo-terminal for standard error) and
 * execv the given path, reading with poll against one deadline and killing with SIGKILL once it
 * passes. WaitBounded is the shared bounded reap. NtfsVolume makes an image in a temporary folder
 * with mkntfs, starts ntfs-3g as a child and polls /proc/self/mountinfo until the mount appears.
 * Unmount detaches lazily and then reaps that child, and Create mounts twice so the mapping it
 * writes takes effect.
 */
#include "ntfsvolume.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace permix::test {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for pid until the deadline, then kills it. The exit code, or -1.
int WaitBounded(pid_t pid, Clock::time_point deadline)
{
    while (true) {
        int status = 0;
        // WNOHANG makes this a poll: 0 means still running, so the loop sleeps 10 ms between
        // checks.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // EINTR retries; any other error, such as no such child, gives -1 at once.
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The blocking wait after SIGKILL reaps the child so no zombie remains.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool IsMounted(const std::string& mountPoint)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // Mountinfo fields are separated by spaces, so padding the path with spaces matches a
        // whole field and /mnt does not match /mnt2.
        if (line.find(" " + mountPoint + " ") != std::string::npos)
            return true;
    }
    return false;
}

// The pointers point into argv's strings, so argv must outlive the result and not change size; the
// trailing null ends the list as execv requires.
std::vector<char*> Pointers(std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (auto& a : argv)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// The mount namespace is made once per test process.
bool PrivateMountNamespace()
{
    static const bool done = [] {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
        // Making every mount under / private keeps mounts made later in this namespace from
        // propagating to the host.
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return done;
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argvIn, const std::string& cwd, uid_t uid,
    std::chrono::milliseconds timeout)
{
    ProcessResult result;
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the new program; the dup2 copies on stdout and stderr
    // lose the flag, so only they survive execv.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    // The copy gives Pointers writable strings and is made before fork, so the child needs no
    // allocation.
    std::vector<std::string> argv = argvIn;
    auto pointers = Pointers(argv);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        // Groups and gid are set before setuid, because once root is dropped they could no longer
        // change; the gid is taken equal to the uid.
        if (uid != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(126);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // The parent must close its write end, or read would never see end-of-file after the child
    // exits.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd p {pipeFds[0], POLLIN, 0};
        // The time left is recomputed each round so all reads stay within the one deadline.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // A timeout or poll error stops reading; output already read is kept.
        if (poll(&p, 1, left > 0 ? left : 0) <= 0)
            break;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    // The same deadline bounds the reap, so a child still running when reading stops is killed.
    result.exitCode = WaitBounded(pid, deadline);
    return result;
}

ChildProcess::~ChildProcess()
{
    // Finish sets m_pid to -1, so only a child never finished is killed here.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_out, m_err}) {
        if (fd >= 0)
            close(fd);
    }
}

bool ChildProcess::Start(const std::vector<std::string>& argvIn, const std::string& cwd, std::size_t pipeBytes,
    bool stderrOnTerminal)
{
    int outFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0)
        return false;
    // The kernel may round the size up, so the capacity it reports is kept; WaitUntilBlocked
    // compares unread bytes against it.
    m_pipeBytes = static_cast<std::size_t>(fcntl(outFds[1], F_SETPIPE_SZ, static_cast<int>(pipeBytes)));
    int errFds[2] = {-1, -1};
    if (stderrOnTerminal) {
        // Standard error becomes the slave side of a new pseudo-terminal, so the child sees a
        // terminal there; the parent keeps the master to read it.
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        errFds[0] = master;
        errFds[1] = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        winsize size {};
        size.ws_col = 80;
        size.ws_row = 24;
        ioctl(errFds[1], TIOCSWINSZ, &size);
    } else if (pipe2(errFds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> argv = argvIn;
    auto pointers = Pointers(argv);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(outFds[1], STDOUT_FILENO);
        dup2(errFds[1], STDERR_FILENO);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // Closing the parent's write ends lets the reads in Finish end once the child's side is
    // closed.
    close(outFds[1]);
    close(errFds[1]);
    m_out = outFds[0];
    m_err = errFds[0];
    return m_pid > 0;
}

bool ChildProcess::WaitUntilBlocked(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // wchan names the kernel function the process sleeps in, which shows whether it is blocked
    // writing to the pipe.
    const std::string wchan = "/proc/" + std::to_string(m_pid) + "/wchan";
    while (Clock::now() < deadline) {
        int pending = 0;
        // FIONREAD gives the unread bytes in the pipe; the child's state is checked only once they
        // reach the stored capacity.
        if (ioctl(m_out, FIONREAD, &pending) == 0 && static_cast<std::size_t>(pending) >= m_pipeBytes) {
            // A full pipe is not yet a waiting writer: the child goes on filling its
            // own buffer until it writes that too.
            std::string waitingIn;
            std::getline(std::ifstream(wchan), waitingIn);
            if (waitingIn.find("pipe_write") != std::string::npos)
                return true;
            if (waitingIn.empty() || waitingIn == "0") {
                // The kernel does not tell: give the child time to fill its buffer.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void ChildProcess::Signal(int number)
{
    if (m_pid > 0)
        kill(m_pid, number);
}

void ChildProcess::Finish(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    bool outOpen = true;
    bool errOpen = true;
    char buffer[4096];
    // poll waits at most 50 ms, so the deadline is checked often even when nothing arrives.
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (poll(fds, 2, 50) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            bool& open = i == 0 ? outOpen : errOpen;
            // POLLHUP and POLLERR also lead to a read, so end of stream shows up as a zero or
            // failing read.
            if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? output : errors).append(buffer, static_cast<std::size_t>(n));
            else
                open = false; // end of the pipe, or EIO once the terminal's last user left
        }
    }
    // Reaping uses the same deadline; if it has already passed, a child still running is killed at
    // once.
    while (true) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            break;
        }
        // A killed child leaves exitCode and signal unchanged.
        if ((done < 0 && errno != EINTR) || Clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Keeps the destructor and Signal away from a reaped pid the system may reuse.
    m_pid = -1;
}

std::string NtfsUnavailableReason()
{
    // Checks run in order and only the first missing prerequisite is reported.
    if (geteuid() != 0)
        return "needs root to mount an NTFS image";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is missing";
    for (const char* tool : {"/usr/sbin/mkntfs", "/usr/bin/ntfs-3g", "/usr/bin/ntfssecaudit"}) {
        if (access(tool, X_OK) != 0)
            return std::string(tool) + " is missing (Debian package ntfs-3g)";
    }
    return {};
}

NtfsVolume::NtfsVolume() = default;

NtfsVolume::~NtfsVolume()
{
    // Unmount comes first because the default mount point lies inside m_dir, and remove_all would
    // otherwise descend into the live volume.
    Unmount();
    if (!m_dir.empty()) {
        // The error_code overload keeps remove_all from throwing in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

bool NtfsVolume::Create(const std::string& mountPoint)
{
    if (!PrivateMountNamespace()) {
        // Still usable: Unmount and the death signal keep the host table clean.
    }
    // mkdtemp fills in the XXXXXX in place and creates the folder.
    char templ[] = "/tmp/permix-ntfs-XXXXXX";
    if (!mkdtemp(templ)) {
        m_error = "mkdtemp failed";
        return false;
    }
    m_dir = templ;
    m_image = m_dir + "/volume.img";
    m_mountPoint = mountPoint.empty() ? m_dir + "/mnt" : mountPoint;
    std::filesystem::create_directory(m_mountPoint);
    {
        // Opening an ofstream creates the empty file resize_file needs; it is then grown to 64 MiB
        // (64 << 20 bytes).
        std::ofstream image(m_image);
    }
    std::filesystem::resize_file(m_image, 64u << 20);
    const auto made = RunProcess({"/usr/sbin/mkntfs", "-F", "-q", "-Q", m_image});
    if (made.exitCode != 0) {
        m_error = "mkntfs failed: " + made.output;
        return false;
    }
    if (!Mount())
        return false;
    // ntfs-3g reads its user mapping when it mounts: write it, then mount again.
    std::filesystem::create_directory(m_mountPoint + "/.NTFS-3G");
    std::ofstream mapping(m_mountPoint + "/.NTFS-3G/UserMapping");
    // Each line is user:group:SID; user lines leave the group field empty and group lines the user
    // field.
    mapping << "# users and groups every Debian machine has\n"
            << "daemon::" << DaemonSid() << "\n"
            << "nobody::" << NobodySid() << "\n"
            << ":daemon:S-1-5-21-3141592653-589793238-462643383-1101\n"
            << ":nogroup:S-1-5-21-3141592653-589793238-462643383-1102\n";
    mapping.close();
    Unmount();
    return Mount();
}

bool NtfsVolume::Mount()
{
    const pid_t parent = getpid();
    // no_detach keeps ntfs-3g in the foreground, so it stays this process's child and can be
    // reaped.
    std::vector<std::string> argv {"/usr/bin/ntfs-3g", "-o", "permissions,no_detach", m_image, m_mountPoint};
    auto pointers = Pointers(argv);
    const pid_t pid = fork();
    if (pid == 0) {
        // The death signal follows the parent; the getppid check covers a parent that died before
        // prctl ran, which the signal would miss.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    if (pid < 0) {
        m_error = "fork failed";
        return false;
    }
    // Stored at once so Unmount, called on timeout, can reap it.
    m_daemon = pid;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        // Success shows in the mount table, not in an exit, because ntfs-3g keeps running while
        // mounted.
        if (IsMounted(m_mountPoint))
            return true;
        int status = 0;
        // An early exit means the mount failed; that child is already reaped, so m_daemon is
        // cleared and Unmount will not wait on it.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_daemon = -1;
            m_error = "ntfs-3g ended without mounting";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "ntfs-3g did not mount within 20 s";
    Unmount();
    return false;
}

void NtfsVolume::Unmount()
{
    // MNT_DETACH unmounts lazily, even while files on the volume are still open.
    if (!m_mountPoint.empty() && IsMounted(m_mountPoint))
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    if (m_daemon > 0) {
        // A lazy unmount ends the FUSE session; ntfs-3g then flushes and leaves.
        if (WaitBounded(m_daemon, Clock::now() + std::chrono::seconds(20)) == -1)
            m_error = "ntfs-3g did not end after the unmount";
        m_daemon = -1;
    }
}

ProcessResult NtfsVolume::Audit() const
{
    // Reads the image file itself, so it reflects the volume only after ntfs-3g has flushed at
    // Unmount.
    return RunProcess({"/usr/bin/ntfssecaudit", "-a", m_image});
}

} // namespace permix::test
