#include "support/pages.h"

#include <QFile>
#include <QProcess>

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kGenerator = QStringLiteral(TEMPEX_SOURCE_DIR "/tools/attendance_pages.py");
}  // namespace

PageMaker::PageMaker() = default;

QString PageMaker::Page(const QString& name, const QByteArray& monthJson, const QStringList& options) {
  const QString json = m_dir.filePath(name + ".json");
  if (!WriteAll(json, monthJson)) return {};
  return Run(name, json, options);
}

QString PageMaker::FixturePage(const QString& name, const QString& fixture, const QStringList& options) {
  return Run(name, QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/") + fixture, options);
}

QString PageMaker::Run(const QString& name, const QString& jsonPath, const QStringList& options) {
  const QString page = m_dir.filePath(name + ".htm");
  QByteArray err;
  const int rc = RunProgram(kPython, QStringList{kGenerator, jsonPath, "-o", page} + options, nullptr, &err);
  if (rc != 0) {
    m_error = QString::fromUtf8(err);
    return {};
  }
  return page;
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
               int timeoutMs, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(timeoutMs)) return -1;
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

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
