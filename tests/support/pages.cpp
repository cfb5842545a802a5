/*
 * Makes attendance pages by running the Python generator. Page first saves the given JSON text as
 * name.json in the temporary folder, while FixturePage points at a fixture file directly. Both
 * then go through Run, which has the generator write name.htm with -o and keeps its standard error
 * as the last error on failure. GeneratedPage skips the folder and returns what the generator
 * prints.
 */
#include "support/pages.h"

#include "support/files.h"
#include "support/run.h"

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kGenerator = QStringLiteral(TEMPEX_SOURCE_DIR "/tools/attendance_pages.py");

using testing_support::RunProgram;
using testing_support::WriteFile;
}  // namespace

PageMaker::PageMaker() = default;

QString PageMaker::Page(const QString& name, const QByteArray& monthJson, const QStringList& options) {
  const QString json = m_dir.filePath(name + ".json");
  // A failed write returns empty without touching m_error, so LastError() still shows any earlier
  // complaint.
  if (!WriteFile(json, monthJson)) return {};
  return Run(name, json, options);
}

QString PageMaker::FixturePage(const QString& name, const QString& fixture, const QStringList& options) {
  return Run(name, QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/") + fixture, options);
}

QString PageMaker::Run(const QString& name, const QString& jsonPath, const QStringList& options) {
  const QString page = m_dir.filePath(name + ".htm");
  QByteArray err;
  const int rc = RunProgram(kPython, QStringList{kGenerator, jsonPath, "-o", page} + options, nullptr, &err);
  // A timeout or crash also lands here with an empty err, leaving LastError() empty.
  if (rc != 0) {
    m_error = QString::fromUtf8(err);
    return {};
  }
  return page;
}

QByteArray GeneratedPage(const QString& jsonPath, const QStringList& options) {
  QByteArray out;
  return RunProgram(kPython, QStringList{kGenerator, jsonPath} + options, &out) == 0 ? out : QByteArray();
}
