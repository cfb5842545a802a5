#pragma once

// Runs programs from the tests: any program, and the tempex program built beside
// the tests. Standard input is closed, so that no command waits on an input
// nobody gives, and every wait is bounded.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

// Exit code, or -1 when the program could not run, crashed or did not finish in
// timeoutMs. `input` is all its standard input gets.
inline int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                      QByteArray* err = nullptr, int timeoutMs = 30000,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      const QString& workingDir = {}, const QByteArray& input = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.start(program, args);
  if (!p.waitForStarted(timeoutMs)) return -1;
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(5000);
    return -1;
  }
  if (out != nullptr) *out = p.readAllStandardOutput();
  if (err != nullptr) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline QString TempexProgram() { return QStringLiteral(TEMPEX_BINARY_DIR "/src/cli/tempex"); }

struct TempexRun {
  int exitCode = -1;  // -1: crashed or did not finish in time
  QString out;
  QString err;
};

inline TempexRun RunTempex(const QStringList& args, const QString& workingDir = {},
                           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QByteArray out, err;
  TempexRun run;
  run.exitCode = RunProgram(TempexProgram(), args, &out, &err, 30000, env, workingDir);
  run.out = QString::fromUtf8(out);
  run.err = QString::fromUtf8(err);
  return run;
}

}  // namespace testing_support
