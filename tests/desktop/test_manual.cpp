// Help > Manual (F1): the installed documentation, in the desktop's viewer.

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QUrl>

#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/manual.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

// Stands in for the desktop's viewer of local files.
class Viewer : public QObject {
  Q_OBJECT

 public:
  // Makes this object the handler for file URLs, so opening a local file calls Show instead of the
  // desktop's viewer. The slot is named by a string, so Show must stay a slot with that name.
  Viewer() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Show"); }
  // Removing the handler keeps later opens from reaching a destroyed object.
  ~Viewer() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> shown;

 public Q_SLOTS:
  void Show(const QUrl& url) { shown << url; }
};

// Creates any missing parent folders, then an empty file, and returns whether the file could be
// opened for writing.
bool Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly);
}

TEST(Manual, IsTheReadmeInstalledBesideTheProgramElseInTheDataFolders) {
  testing_support::TempSettings settings;  // XDG_DATA_HOME is a fresh folder
  QTemporaryDir prefix;
  const QString beside = prefix.filePath("share/doc/tempex-zunk/README.md");
  ASSERT_TRUE(Touch(beside));
  // From prefix/bin the lookup goes up to prefix/share/doc/tempex-zunk/README.md.
  EXPECT_EQ(ManualFile(prefix.filePath("bin")), beside);

  const QString data = settings.DataHome() + "/doc/tempex-zunk/README.md";
  ASSERT_TRUE(Touch(data));
  QTemporaryDir other;
  // This prefix has no README beside it, so the lookup falls back to the data folder.
  EXPECT_EQ(ManualFile(other.filePath("bin")), data);
}

TEST(Manual, F1OpensItInTheDesktopsViewer) {
  testing_support::TempSettings settings;
  Viewer viewer;
  CTempex_ZUNKApp tempex;
  QAction* manual = tempex.Frame().Command(ID_HELP);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->text(), "&Manual");
  EXPECT_EQ(manual->shortcut(), QKeySequence(QKeySequence::HelpContents));
  manual->trigger();
  // The count is checked right after trigger, so the handler must run within the trigger.
  ASSERT_EQ(viewer.shown.size(), 1);
  const QString file = viewer.shown.first().toLocalFile();
  EXPECT_TRUE(file.endsWith("README.md")) << file.toStdString();
  EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

}  // namespace
}  // namespace desktop

#include "test_manual.moc"
