#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <memory>

#include "app/document.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/looks.h"
#include "desktop/mainframe.h"
#include "desktop/translation.h"
#include "dialogs/giustifwindow.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

// Our translation, asked first, noting every text of ours it has no
// translation for. Qt's own contexts (QFileDialog, QPlatformTheme...) are
// Qt's translation's business.
class RecordingTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    QString found = QTranslator::translate(context, source, disambiguation, n);
    if (found.isEmpty() && context != nullptr && context[0] != 'Q')
      m_missing.insert(QStringLiteral("%1: %2").arg(QLatin1String(context), QString::fromUtf8(source)));
    return found;
  }
  QStringList Missing() const { return QStringList(m_missing.begin(), m_missing.end()); }

 private:
  mutable QSet<QString> m_missing;
};

// Every item of the menus, submenus included, in order.
void CollectMenu(const QList<QAction*>& actions, QStringList& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    out << action->text();
    if (QMenu* menu = action->menu()) {
      Q_EMIT menu->aboutToShow();  // menus filled as they open (recent files, undo)
      CollectMenu(menu->actions(), out);
    }
  }
}

// What a dialog shows in words: its title, labels, buttons and group titles.
QStringList TextsOf(QWidget& dialog) {
  QStringList out{dialog.windowTitle()};
  for (auto* label : dialog.findChildren<QLabel*>())
    if (!label->text().trimmed().isEmpty()) out << label->text();
  for (auto* button : dialog.findChildren<QAbstractButton*>())
    if (!button->text().trimmed().isEmpty()) out << button->text();
  for (auto* group : dialog.findChildren<QGroupBox*>()) out << group->title();
  return out;
}

class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.isValid());
    platform::WriteSetting(platform::StringSetting::PATH, m_files.path());
    m_path = m_files.filePath("2024_03.tpx");
    model::CTempex march;
    for (int d = 1; d <= 31; ++d) march.Add(model::CDay(2024, 3, d));
    march.Compute();
    ASSERT_EQ(model::SaveMonthFile(m_path, march), model::MonthFileResult::Ok);
  }
  void TearDown() override {
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      std::unique_ptr<QTranslator> gone(translator);
    }
  }

  // The menus and the dialogs the menus open, as the window shows them.
  struct Shown {
    QStringList menus;
    QStringList preferences, monthSelect, about, giustif;
  };
  Shown Show() {
    Shown shown;
    CTempex_ZUNKApp tempex;
    EXPECT_TRUE(tempex.InitInstance({m_path}));
    CollectMenu(tempex.Frame().menuBar()->actions(), shown.menus);
    auto answer = [](QStringList& into) {
      return ModalAnswer::Next<QDialog>([&into](QDialog& dialog) {
        into = TextsOf(dialog);
        dialog.reject();
      });
    };
    auto preferences = answer(shown.preferences);
    tempex.Frame().Command(ID_PREFERENCES)->trigger();
    auto about = answer(shown.about);
    tempex.Frame().Command(ID_APP_ABOUT)->trigger();
    auto monthSelect = answer(shown.monthSelect);
    tempex.Frame().Command(ID_FILE_NEW)->trigger();
    auto giustif = answer(shown.giustif);
    tempex.Document().EditGiust(0, 3);
    EXPECT_TRUE(WaitUntil([&] { return !shown.giustif.isEmpty(); }));
    return shown;
  }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_files;
  QString m_path;
};

// A user whose desktop speaks Italian finds the menus, the buttons and the
// dialogs in Italian, Qt's own texts too; a text that reads the same in both
// languages is a name (the looks, "File", "OK") or was Italian to begin with.
// A new text of the window fails here until it is translated: `cmake --build
// build --target update_translations` adds it to translations/tempex_zunk_it.ts,
// where its <translation> is written (Qt Linguist, or by hand, dropping
// type="unfinished").
TEST_F(TranslationTest, ItalianMenusAndDialogsLeaveNothingInEnglish) {
  const Shown english = Show();

  // What LANG=it_IT.UTF-8 gives the program: Italian as its locale, and the
  // translations of it.
  const QLocale italy(QLocale::Italian, QLocale::Italy);
  struct RestoreLocale {
    QLocale was = QLocale();
    ~RestoreLocale() { QLocale::setDefault(was); }
  } restoreLocale;
  QLocale::setDefault(italy);
  ASSERT_TRUE(InstallTranslations(italy));
  auto recorder = std::make_unique<RecordingTranslator>();
  ASSERT_TRUE(recorder->load(italy, "tempex_zunk", "_", ":/i18n"));
  QCoreApplication::installTranslator(recorder.get());
  const Shown italian = Show();
  QCoreApplication::removeTranslator(recorder.get());

  EXPECT_TRUE(recorder->Missing().isEmpty()) << recorder->Missing().join('\n').toStdString();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla") << "Qt's own dialogs in Italian";

  QSet<QString> sameInBoth{"&File", "OK", "Password", "Cognome e Nome", ". . .", "Office 200&7"};
  for (const Look& look : Looks()) sameInBoth.insert(QString::fromLatin1(look.menuText));
  for (const auto& [en, it, what] : {std::tuple{english.menus, italian.menus, "menus"},
                                     std::tuple{english.preferences, italian.preferences, "Preferences"},
                                     std::tuple{english.monthSelect, italian.monthSelect, "Month Select"},
                                     std::tuple{english.about, italian.about, "About"}}) {
    ASSERT_EQ(en.size(), it.size()) << what;
    ASSERT_FALSE(en.isEmpty()) << what;
    QStringList untranslated;
    static const QRegularExpression kNoWords(QStringLiteral("^[\\d\\s]*$|^&\\d "));  // numbers, recent files
    for (int i = 0; i < en.size(); ++i)
      if (en[i] == it[i] && !sameInBoth.contains(en[i]) && !kNoWords.match(en[i]).hasMatch()) untranslated << en[i];
    EXPECT_TRUE(untranslated.isEmpty()) << what << ": " << untranslated.join(" | ").toStdString();
  }
  EXPECT_TRUE(italian.menus.contains("&Modifica"));
  EXPECT_TRUE(italian.menus.contains("Pr&eferenze"));
  EXPECT_TRUE(italian.preferences.contains("Preferenze"));
  // The justification window was Italian to begin with, and stays so.
  EXPECT_EQ(english.giustif, italian.giustif);
}

// Without a translation for the locale the window stays as it was written:
// in English, with the Italian texts the sheet and its forms always had.
TEST_F(TranslationTest, AnotherLanguageKeepsTheEnglishWindow) {
  EXPECT_FALSE(InstallTranslations(QLocale(QLocale::German, QLocale::Germany)));
  EXPECT_FALSE(InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
  const Shown shown = Show();
  EXPECT_TRUE(shown.menus.contains("&Edit"));
  EXPECT_TRUE(shown.preferences.contains("Preferences"));
  EXPECT_TRUE(shown.preferences.contains("Cognome e Nome"));
}

}  // namespace
}  // namespace desktop
