/*
 * Finds, loads and checks the shared-object modules. Load tries each folder of ModuleFolders in
 * turn and remembers why the last attempt failed. It returns the first module whose entry function
 * yields a module of the program's version. When no folder gives one, the last reason is shown to
 * the user as an error and nullptr is returned.
 */
#include "modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/ui.h"

namespace desktop {
namespace {

QStringList ModuleFolders() {
  const QString program = QCoreApplication::applicationDirPath();
  // The program's folder comes first, then the module folder relative to it, then Qt's library
  // paths, skipping any path already listed.
  QStringList folders{program, QDir::cleanPath(program + QStringLiteral("/" TEMPEX_MODULE_DIR))};
  for (const QString& path : QCoreApplication::libraryPaths())
    if (!folders.contains(path)) folders << path;
  return folders;
}

template <typename Module>
const Module* Load(const char* fileName, const char* entryName, const QString& what, platform::UserInterface& ui) {
  // This message stands only when the file exists in no folder; any folder that has the file
  // replaces it with that folder's reason.
  QString problem = QCoreApplication::translate("desktop", "%1 is in none of the folders %2.")
                        .arg(QString::fromLatin1(fileName), ModuleFolders().join(QStringLiteral(", ")));
  for (const QString& folder : ModuleFolders()) {
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(fileName);
    if (!QFileInfo::exists(path)) continue;
    // Every symbol bound now: a module that does not fit the program is refused
    // here, not halfway through a command.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
      problem = library.errorString();
      continue;
    }
    using Entry = const Module* (*)();
    // resolve gives null when the library lacks the entry symbol, and the module is then refused.
    const auto entry = reinterpret_cast<Entry>(library.resolve(entryName));
    const Module* module = entry ? entry() : nullptr;
    if (module == nullptr) {
      problem = QCoreApplication::translate("desktop", "%1 is not a module of this program.").arg(path);
    } else if (qstrcmp(module->version, TEMPEX_VERSION) != 0) {
      problem = QCoreApplication::translate("desktop", "%1 belongs to version %2, the program is %3.")
                    .arg(path, QString::fromLatin1(module->version), QStringLiteral(TEMPEX_VERSION));
    } else {
      return module;  // the library stays loaded: QLibrary unloads only when asked
    }
    // A refused library is unloaded before the next folder is tried.
    library.unload();
  }
  ui.MessageBox(QCoreApplication::translate("desktop", "%1 cannot be used: %2").arg(what, problem),
                platform::MsgIcon::Error);
  return nullptr;
}

}  // namespace

const PrintModule* LoadPrintModule(platform::UserInterface& ui) {
  return Load<PrintModule>(kPrintModuleFile, "tempex_print_module", QCoreApplication::translate("desktop", "Printing"),
                           ui);
}

const YearModule* LoadYearModule(platform::UserInterface& ui) {
  return Load<YearModule>(kYearModuleFile, "tempex_year_module",
                          QCoreApplication::translate("desktop", "The year overview"), ui);
}

}  // namespace desktop
