#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the tempex program built beside the tests, with a bounded wait.
struct TempexRun {
  int exitCode = -1;  // -1: crashed or did not finish in time
  QString out;
  QString err;
};

inline TempexRun RunTempex(const QStringList& args, const QString& workingDir = {}) {
  QProcess p;
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(QStringLiteral(TEMPEX_BINARY_DIR "/src/cli/tempex"), args);
  p.closeWriteChannel();  // no command waits on an input nobody gives
  TempexRun run;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(5000);
    return run;
  }
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}
