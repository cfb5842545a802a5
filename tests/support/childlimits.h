#pragma once

// Runs a program the way a full disk or a broken output would meet it, with no
// root needed: a limit on the size of every file the child writes (writes past
// it fail with EFBIG, as a full file system fails them with ENOSPC), or its
// standard output on /dev/full. Waits are bounded.

#include <signal.h>
#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

struct ChildRun {
  int exitCode = -1;  // -1: crashed or did not finish in time
  QString out;
  QString err;
};

struct ChildLimits {
  qint64 fileSizeLimit = -1;  // bytes; -1: none
  QString stdoutFile;         // e.g. "/dev/full"; empty: captured
  QString workingDir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

inline ChildRun RunLimited(const QString& program, const QStringList& args, const ChildLimits& limits) {
  QProcess p;
  p.setProcessEnvironment(limits.env);
  if (!limits.workingDir.isEmpty()) p.setWorkingDirectory(limits.workingDir);
  if (!limits.stdoutFile.isEmpty()) p.setStandardOutputFile(limits.stdoutFile);
  const qint64 limit = limits.fileSizeLimit;
  if (limit >= 0) {
    p.setChildProcessModifier([limit] {
      // Without this the first write past the limit kills the child instead of failing.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit r{rlim_t(limit), rlim_t(limit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
    });
  }
  p.start(program, args);
  ChildRun run;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(5000);
    return run;
  }
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  if (limits.stdoutFile.isEmpty()) run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

// Whether this machine lets a test mount a small tmpfs of its own (an
// unprivileged user namespace), where a write fails with a real ENOSPC.
inline bool CanMountTmpfs() {
  QProcess p;
  p.start(QStringLiteral("unshare"), {"-Urm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs /tmp && echo ok"});
  return p.waitForFinished(10000) && p.exitCode() == 0 && p.readAllStandardOutput().trimmed() == "ok";
}

}  // namespace testing_support
