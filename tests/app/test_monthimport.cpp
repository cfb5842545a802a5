// The import steps the window and `tempex import` share: the balance carried in
// from the previous month, seen through the window's document.

#include <gtest/gtest.h>

#include <QDir>

#include "app/document.h"
#include "app/monthimport.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/monthedit.h"
#include "support/pages.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using model::CHour;
using namespace std::chrono_literals;

// Import HTML of ROSSI MARIO's February 2024 beside a January of the case's making.
TEST(previous_balance, the_window_carries_only_the_same_persons_balance) {
  testing_support::TempSettings settings;
  PageMaker pages;
  const QString page = pages.FixturePage("febbraio", "rossi-2024-02.json");
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  const QString folder = settings.Path() + "/months";
  ASSERT_TRUE(QDir().mkpath(folder));
  platform::WriteSetting(platform::StringSetting::PATH, folder);
  const QString january = folder + "/2024_01.tpx";

  struct Case {
    const char* name;
    const char* januaryName;  // null: no January file
    bool carried;
    platform::MsgIcon icon;  // of the message about January; None: no message
    const char* told;
  };
  const Case cases[] = {
      {"the same name", "ROSSI MARIO", true, platform::MsgIcon::None, ""},
      {"the same name in other case and blanks", "Rossi  Mario", true, platform::MsgIcon::None, ""},
      {"a month nobody named", "", true, platform::MsgIcon::None, ""},
      {"another person", "BIANCHI LUCA", false, platform::MsgIcon::Warning,
       "no balance carried: %1 is BIANCHI LUCA's month, not ROSSI MARIO's"},
      // A first month on file: said, but nothing went wrong.
      {"no January", nullptr, false, platform::MsgIcon::Information,
       "No balance was carried in from the previous month: %1 not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(january);
    if (c.januaryName) {
      model::CTempex previous;
      previous.m_strNome = c.januaryName;
      previous.m_saldoSucc = CHour(-45);
      ASSERT_EQ(model::SaveMonthFile(january, previous), model::MonthFileResult::Ok);
    }
    platform::ScriptedUi ui;
    reviewtest::ScriptedReviewHost review(ui);
    CTempex_ZUNKDoc doc(ui, review);
    ui.QueuePath(page);
    doc.OnImportHtml();
    ASSERT_TRUE(doc.WaitForWorker(30s));
    doc.StopWorker();

    ASSERT_EQ(doc.Month().GetSize(), 29);
    EXPECT_EQ(doc.Month().m_saldoPrec.IsSet(), c.carried);
    if (c.carried) {
      EXPECT_EQ(doc.Month().m_saldoPrec, CHour(-45));
    }
    QList<platform::ScriptedUi::Asked> aboutJanuary;
    for (const auto& m : ui.Messages())
      if (m.text.contains("2024_01.tpx")) aboutJanuary << m;
    if (c.icon == platform::MsgIcon::None) {
      EXPECT_TRUE(aboutJanuary.isEmpty()) << aboutJanuary.value(0).text.toStdString();
    } else {
      ASSERT_EQ(aboutJanuary.size(), 1);
      EXPECT_EQ(aboutJanuary[0].text, QString::fromUtf8(c.told).arg(january));
      EXPECT_EQ(aboutJanuary[0].icon, c.icon);
    }
    if (c.januaryName) {
      model::CTempex after;
      platform::ScriptedUi quiet;
      ASSERT_EQ(model::LoadMonthFile(january, after, quiet), model::MonthFileResult::Ok);
      EXPECT_EQ(after.m_strNome, c.januaryName) << "the previous month is only read";
    }
  }
}

// The counters of absences are not in the file: after an open the document
// holds the file's own, not those of the month shown before.
TEST(opened_month, holds_its_own_counters_of_absences) {
  testing_support::TempSettings settings;
  platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review(ui);
  CTempex_ZUNKDoc doc(ui, review);
  doc.NewMonth(2024, 4);
  testing_support::EditMonth(doc,
                             [](model::CTempex& m) { m[4].m_giustKind[0] = model::GIUST_FERIE; });  // Friday 5 April
  ASSERT_TRUE(doc.OnSaveDocument(settings.Path() + "/one_day_off.tpx"));
  testing_support::EditMonth(doc, [](model::CTempex& m) { m[3].m_giustKind[0] = model::GIUST_FERIE; });
  doc.Recompute();
  ASSERT_EQ(doc.GetPrintField(0, app::PF_TOTAL_FERIE), "2gg");

  ASSERT_TRUE(doc.OnOpenDocument(settings.Path() + "/one_day_off.tpx"));
  EXPECT_EQ(doc.GetPrintField(0, app::PF_TOTAL_FERIE), "1gg");
  EXPECT_FALSE(doc.Month().m_totSaldo.IsSet()) << "the stored values stay as stored";
}

}  // namespace
