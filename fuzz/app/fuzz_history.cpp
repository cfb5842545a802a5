// Arbitrary files in a month file's history folder, as a crash, a full disk or a
// hand that copied files in could leave them: the store lists only what reads as
// a version, newest first (two files copied in under one id keep a fixed order,
// and the id finds the first of them); every version it lists reads back as
// stored; the merge base, when there is one, is the
// bytes of an import or a merge; and a write of the month file after all that
// still lands as a version of its own, byte for byte.
//
// The input is a list of NUL-separated pairs: a file name (only its last path
// part is used), then its contents.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "app/monthhistory.h"
#include "runfolder.h"

namespace {

QString g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const QString home = fuzz_support::MakeRunFolder("fuzz_history");
  g_root = home;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString monthFile = g_root + QStringLiteral("/2024_04.tpx");
  const app::MonthHistory history(g_root + QStringLiteral("/history"));
  QDir(history.Folder()).removeRecursively();
  QFile::remove(monthFile);
  const QString folder = history.MonthFolder(monthFile);
  if (!QDir().mkpath(folder)) std::abort();

  const QList<QByteArray> parts = input.split('\0');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = QFileInfo(QString::fromUtf8(parts[i])).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) continue;
    fuzz_support::WriteFile(folder + QLatin1Char('/') + name, parts[i + 1]);
  }

  const auto versions = history.List(monthFile);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (i > 0 && versions[i - 1].id < versions[i].id) __builtin_trap();
    const bool first = i == 0 || versions[i - 1].id != versions[i].id;
    const auto found = history.Find(monthFile, versions[i].id);
    if (!found || (first && found->file != versions[i].file)) __builtin_trap();
    QByteArray bytes;
    if (history.Read(versions[i], bytes) && bytes.size() != versions[i].bytes) __builtin_trap();
  }
  if (const auto base = history.MergeBase(monthFile)) {
    bool fromImportOrMerge = false;
    for (const auto& v : versions) {
      if (v.reason != app::HistoryReason::Import && v.reason != app::HistoryReason::Merge) continue;
      QByteArray bytes;
      const QString file = v.baseFile.isEmpty() ? v.file : v.baseFile;
      QFile f(file);
      fromImportOrMerge = f.open(QIODevice::ReadOnly) && f.readAll() == *base;
      break;
    }
    if (!fromImportOrMerge) __builtin_trap();
  }

  const QByteArray written = parts.value(1, QByteArrayLiteral("month"));
  const app::MonthWriteResult r =
      app::WriteMonthBytes(monthFile, written, {app::HistoryReason::Save, nullptr}, history);
  if (!r.Saved() || !r.historyWarning.isEmpty()) __builtin_trap();
  // The write is listed as a version of its own, whatever stood there before.
  bool recorded = false;
  for (const auto& v : history.List(monthFile)) {
    bool old = false;
    for (const auto& before : versions) old = old || before.file == v.file;
    QByteArray bytes;
    if (!old && v.reason == app::HistoryReason::Save && history.Read(v, bytes) && bytes == written) recorded = true;
  }
  if (!recorded) __builtin_trap();
  return 0;
}
