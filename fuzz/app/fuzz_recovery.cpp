// Arbitrary bytes as a recovery copy left behind by a crash: the store lists it
// under the month file its note names; loading it either gives a month that
// writes back and reads again to the same bytes, with the copy still in place,
// or refuses it, leaves the month it was to fill untouched, and moves the copy
// and its note aside (".damaged"), so that the next start does not offer it
// again.
//
// The input is the note's text up to the first NUL (the month file), then the
// copy's bytes.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "app/recovery.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"
#include "runfolder.h"

namespace {

QString g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const QString home = fuzz_support::MakeRunFolder("fuzz_recovery");
  g_folder = home + QStringLiteral("/recovery");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype nul = input.indexOf('\0');
  const QByteArray note = nul < 0 ? QByteArray() : input.left(nul);
  const QByteArray copyBytes = nul < 0 ? input : input.mid(nul + 1);

  QDir(g_folder).removeRecursively();
  if (!QDir().mkpath(g_folder)) std::abort();
  const QString copyFile = g_folder + QStringLiteral("/0123456789abcdef0123456789abcdef.tpx");
  if (!fuzz_support::WriteFile(copyFile, copyBytes)) std::abort();
  if (!fuzz_support::WriteFile(g_folder + QStringLiteral("/0123456789abcdef0123456789abcdef.path"), note)) std::abort();

  const app::RecoveryStore store(g_folder);
  const auto copies = store.All();
  if (copies.size() != 1 || copies[0].monthFile != QString::fromUtf8(note)) __builtin_trap();

  model::CTempex month;
  month.m_strNome = QStringLiteral("SENTINEL");
  const QByteArray untouched = model::SerializeMonth(month);
  QString why;
  if (store.Load(copies[0], month, &why)) {
    if (!QFile::exists(copyFile)) __builtin_trap();
    const QByteArray bytes = model::SerializeMonth(month);
    model::CTempex again;
    platform::QuietUi quiet;
    if (model::DeserializeMonth(bytes, again, quiet) != model::MonthFileResult::Ok) __builtin_trap();
    if (model::SerializeMonth(again) != bytes) __builtin_trap();
  } else {
    if (model::SerializeMonth(month) != untouched) __builtin_trap();
    if (why.isEmpty() || QFile::exists(copyFile) || !QFile::exists(copyFile + QStringLiteral(".damaged")))
      __builtin_trap();
    if (!store.All().empty()) __builtin_trap();
  }
  return 0;
}
