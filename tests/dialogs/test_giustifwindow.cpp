/*
 * Drives the justification window over a CGiustifDlg loaded from a CDay, using keys and clicks,
 * and checks both what the window shows and what ApplyToDay then writes back into the day. The
 * fixture keeps one CGiustifDlg and one ScriptedUi, which records message boxes, for the whole
 * test. Each Open call loads the dialog object from a day and builds a fresh window over it, so a
 * test can open several days in turn and any field it set on m_dlg carries into later opens. Modal
 * runs, including those started by CWindowReviewHost on a worker thread, are played through
 * WhenModal.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/giustifwindow.h"
#include "modal.h"
#include "model/ctempex.h"
#include "model/giustifdlg.h"
#include "platform/ui.h"
#include "support/daybuilder.h"

namespace {

using daytest::In;
using daytest::Out;
using daytest::T;
using dialogs::CGiustifWindow;
using model::CDay;
using model::CGiustifDlg;
using model::CTimbratura;

// December 2026 in Europe/Rome.
enum Weekday { kTue = 15, kWed = 16, kFri = 18 };

// Stamps are added in the order given. The enum values are the day-of-month numbers, so Day(kWed)
// builds the 16th.
CDay Day(Weekday d, std::initializer_list<CTimbratura> stamps = {}) {
  CDay day(2026, 12, d);
  for (const auto& s : stamps) day.Add(s);
  return day;
}

// A dialog object loaded as the review pass or a slot edit loads it, and its
// window shown without a modal loop so the test can look at it between keys.
class GiustifWindowTest : public testing::Test {
 protected:
  // Resetting the kind to GIUST_NONE before loading makes the kind list start on its placeholder
  // entry, as ShowsTheDayAsLoaded checks.
  CGiustifWindow& OpenReview(CDay& day) {
    m_dlg.m_nKind = model::GIUST_NONE;
    m_dlg.LoadFromDay(day);
    return Show();
  }
  // Loading with m_bEditSlot set and the slot's own kind takes that slot's stamp out of the day
  // while the window is open. EveryWayOutButOkPutsTheEditedDayBack sees the day go from 4 stamps
  // to 3.
  CGiustifWindow& OpenSlot(CDay& day, int slot) {
    m_dlg.m_nSlot = slot;
    m_dlg.m_nKind = day.m_giustKind[slot];
    m_dlg.m_bEditSlot = 1;
    m_dlg.LoadFromDay(day);
    return Show();
  }
  // Assigning to m_window destroys any window a previous Open left. EXPECT is used instead of
  // ASSERT because gtest's ASSERT macros cannot return from a function that returns a value.
  CGiustifWindow& Show() {
    m_window = std::make_unique<CGiustifWindow>(m_dlg, m_ui);
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
  }

  // A missing child is reported with its object name. The null pointer is still returned to the
  // caller.
  template <class W>
  W* Child(const QString& name) {
    W* w = m_window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QLineEdit* Time(int i) { return Child<QLineEdit>(QStringLiteral("time%1").arg(i)); }
  QString TimeLabel(int i) { return Child<QLabel>(QStringLiteral("timeLabel%1").arg(i))->text(); }
  QString Shown(int i) { return Child<QLabel>(QStringLiteral("shown%1").arg(i))->text(); }
  bool Visible(const QString& name) { return Child<QWidget>(name)->isVisible(); }
  // List indexes equal the GIUST_* values, as the item checks in ShowsTheDayAsLoaded show. One key
  // press per step lets each kind on the way go through the list's change handling.
  void ChooseKind(int kind) {
    // As the keyboard does it: the list has the focus, the arrows move it.
    QComboBox* list = Child<QComboBox>("kind");
    list->setFocus();
    while (list->currentIndex() > kind) QTest::keyClick(list, Qt::Key_Up);
    while (list->currentIndex() < kind) QTest::keyClick(list, Qt::Key_Down);
  }
  // Selecting all first makes the typed text replace a time the review pass may have suggested.
  void TypeTime(int i, const QString& text) {
    QLineEdit* edit = Time(i);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

  // Clear() empties the list that Messages() returns, so a test can count the boxes raised by a
  // single action.
  platform::ScriptedUi m_ui;
  CGiustifDlg m_dlg;
  std::unique_ptr<CGiustifWindow> m_window;
};

TEST_F(GiustifWindowTest, ShowsTheDayAsLoaded) {
  // The third stamp is an exit, so it lands in column 3 and column 2 stays empty. This is why the
  // expected row is 08:00, 12:30, "", 17:00.
  CDay day = Day(kWed, {In(u"8:00"), Out(u"12:30"), Out(u"17:00")});
  day.m_srvPresenza = T(u"0:20");
  day.m_srvAssenze = T(u"1:10");
  // A day the server justified shows the giustif box ticked but not editable. The server error
  // flag brings up the warning text.
  day.m_bServerJustified = 1;
  day.m_bServerError = 1;
  CGiustifWindow& w = OpenReview(day);

  // The title names the day in full; outside a review pass, nothing more.
  EXPECT_EQ(w.windowTitle(), "Giustifica - MER 16 Dicembre 2026");
  EXPECT_EQ(Child<QLabel>("dayLabel")->text(), "MER 16");
  // Columns 6 and 8 carry the server's presence (0:20) and absences (1:10) as zero-padded times.
  const char* const want[9] = {"08:00", "12:30", "", "17:00", "", "", "00:20", "", "01:10"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Shown(i), want[i]) << "column " << i;
  EXPECT_TRUE(Child<QCheckBox>("giustif")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>("giustif")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>("pranzo")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>("pranzo")->isEnabled());
  EXPECT_EQ(Child<QLabel>("warning")->text(), "Errore di timbratura");

  QComboBox* kinds = Child<QComboBox>("kind");
  // There are 13 entries, one for each kind from GIUST_NONE through GIUST_FESTIVO.
  ASSERT_EQ(kinds->count(), 13);
  EXPECT_EQ(kinds->itemText(model::GIUST_NONE), "--Seleziona Giustificativo--");
  EXPECT_EQ(kinds->itemText(model::GIUST_FESTIVITA_ABOLITE), "Festività abolite");
  EXPECT_EQ(kinds->itemText(model::GIUST_FESTIVO), "Festivo");
  EXPECT_EQ(kinds->currentIndex(), model::GIUST_NONE);

  // With a count of 0 left, the title gains the last-day suffix. The first open above had no
  // suffix at all.
  m_dlg.m_nReviewLeft = 0;
  EXPECT_EQ(OpenReview(day).windowTitle(), "Giustifica - MER 16 Dicembre 2026 - the last day to review");
}

struct LayoutCase {
  int kind;
  // Each entry is the label text expected for that time field, or nullptr where the field and its
  // label must be hidden.
  std::vector<const char*> labels;  // the four time labels, nullptr where hidden
  bool reason = false;
  bool codice30 = false;
};

TEST_F(GiustifWindowTest, EachKindShowsItsFields) {
  const LayoutCase cases[] = {
      {model::GIUST_NONE, {nullptr, nullptr, nullptr, nullptr}},
      {model::GIUST_FERIE, {nullptr, nullptr, nullptr, nullptr}},
      {model::GIUST_FESTIVITA_ABOLITE, {nullptr, "Ore", nullptr, nullptr}},
      {model::GIUST_TRASFERTA, {nullptr, "Ore in più", nullptr, nullptr}},
      {model::GIUST_TRASFERTA_LAB, {"Iniz", "Fine", nullptr, "Pranzo"}},
      {model::GIUST_MALATTIA, {nullptr, nullptr, nullptr, nullptr}},
      {model::GIUST_PERMESSO_RECUPERO, {nullptr, "Ore", nullptr, nullptr}},
      {model::GIUST_RIPOSO_COMPENSATIVO, {nullptr, "Ore", nullptr, nullptr}},
      {model::GIUST_PERMESSO_STUDIO, {nullptr, "Ore", nullptr, nullptr}},
      {model::GIUST_PERMESSO_SINDACALE, {nullptr, "Ore", nullptr, nullptr}},
      {model::GIUST_DIVERSI, {nullptr, "Ore", nullptr, nullptr}, true},
      {model::GIUST_TIMBRATURA_MANCANTE, {"ENT", "USC", "ENT", "USC"}, false, true},
      {model::GIUST_FESTIVO, {nullptr, nullptr, nullptr, nullptr}},
  };
  // One window serves every case, so each kind also proves that the fields the previous kind
  // showed get hidden again.
  CDay day = Day(kTue);
  OpenReview(day);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ChooseKind(c.kind);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Time(i)->isVisible(), c.labels[i] != nullptr) << "field " << i;
      EXPECT_EQ(Visible(QStringLiteral("timeLabel%1").arg(i)), c.labels[i] != nullptr) << "label " << i;
      if (c.labels[i]) {
        EXPECT_EQ(TimeLabel(i), QString::fromUtf8(c.labels[i]));
      }
    }
    EXPECT_EQ(Visible("reasonLabel"), c.reason);
    EXPECT_EQ(Visible("reason"), c.reason);
    EXPECT_EQ(Visible("codice30First"), c.codice30);
    EXPECT_EQ(Visible("codice30Second"), c.codice30);
  }
  dialogtest::Grab(*m_window, "giustifica-festivo");
}

struct DefaultCase {
  const char* name;
  CDay day;
  int kind;
  std::array<const char*, 4> times;
};

TEST_F(GiustifWindowTest, ReviewPassSuggestsTimesFromTheDay) {
  // This day has a server absence of 3:30. Compensatory rest suggests that value as 03:30, while
  // recovery leave on the same day suggests nothing.
  CDay absent = Day(kTue, {In(u"8:00"), Out(u"12:00")});
  absent.m_srvAssenze = T(u"3:30");
  const DefaultCase cases[] = {
      {"trip, two stamps", Day(kTue, {In(u"8:00"), Out(u"10:15")}), model::GIUST_TRASFERTA_LAB, {"10:15", "", "", ""}},
      {"trip, four stamps",
       Day(kTue, {In(u"8:00"), Out(u"10:15"), In(u"15:40"), Out(u"18:00")}),
       model::GIUST_TRASFERTA_LAB,
       {"10:15", "15:40", "", ""}},
      {"trip, three stamps",
       Day(kTue, {In(u"8:00"), Out(u"10:15"), In(u"15:40")}),
       model::GIUST_TRASFERTA_LAB,
       {"", "", "", ""}},
      {"compensatory rest", absent, model::GIUST_RIPOSO_COMPENSATIVO, {"", "03:30", "", ""}},
      {"leave", absent, model::GIUST_PERMESSO_RECUPERO, {"", "", "", ""}},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The day is copied because OpenReview takes a non-const reference to it.
    CDay day = c.day;
    OpenReview(day);
    ChooseKind(c.kind);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Time(i)->text(), c.times[i]) << "field " << i;
    // Only the four-stamp trip case is grabbed.
    if (c.kind == model::GIUST_TRASFERTA_LAB && day.GetSize() == 4) dialogtest::Grab(*m_window, "giustifica-trip");
    // A later change of kind starts over with empty fields.
    ChooseKind(model::GIUST_TIMBRATURA_MANCANTE);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Time(i)->text(), "") << "field " << i;
  }
}

TEST_F(GiustifWindowTest, TypedHoursReachTheDayOnOk) {
  CDay day = Day(kTue);
  CGiustifWindow& w = OpenReview(day);
  ChooseKind(model::GIUST_PERMESSO_RECUPERO);
  // "7.30" is read as hours and minutes, 7×60+30 = 450 minutes. In the DIVERSI case below, "2"
  // gives 2×60 = 120.
  TypeTime(1, "7.30");
  QTest::keyClick(Time(1), Qt::Key_Return);  // Enter is OK
  ASSERT_FALSE(w.isVisible());
  ASSERT_EQ(w.result(), CGiustifDlg::RESULT_OK);
  m_dlg.ApplyToDay(day);
  EXPECT_EQ(day.m_giustKind[0], model::GIUST_PERMESSO_RECUPERO);
  EXPECT_EQ(day.m_giustTime[0][0].GetMinutes(), 450);

  // A reason longer than the field takes stops at 50 characters.
  CDay other = Day(kWed);
  OpenReview(other);
  ChooseKind(model::GIUST_DIVERSI);
  TypeTime(1, "2");
  QLineEdit* reason = Child<QLineEdit>("reason");
  reason->setFocus();
  // Sixty characters are typed, but the field keeps only the first 50.
  QTest::keyClicks(reason, QString(60, u'x'));
  EXPECT_EQ(reason->text(), QString(50, u'x')) << "typing stops at what a day keeps";
  Click("ok");
  ASSERT_EQ(m_window->result(), CGiustifDlg::RESULT_OK);
  m_dlg.ApplyToDay(other);
  EXPECT_EQ(other.m_giustTime[0][0].GetMinutes(), 120);
  EXPECT_EQ(other.m_strMotivo, QString(50, u'x'));
}

TEST_F(GiustifWindowTest, MissingExitWithCodice30GoesInWithTheLunchMark) {
  // Two entries in a row mean an exit is missing between them.
  CDay day = Day(kTue, {In(u"8:00"), In(u"13:00"), Out(u"17:00")});
  OpenReview(day);
  ChooseKind(model::GIUST_TIMBRATURA_MANCANTE);
  // The typed 12:30 becomes a new stamp at index 1 with 12×60+30 = 750 minutes, taking the day
  // from 3 stamps to 4. The codice30 box also sets both lunch flags on the day.
  TypeTime(1, "12:30");
  QTest::mouseClick(Child<QCheckBox>("codice30First"), Qt::LeftButton, {}, QPoint(4, 4));
  Click("ok");
  ASSERT_EQ(m_window->result(), CGiustifDlg::RESULT_OK);
  m_dlg.ApplyToDay(day);
  ASSERT_EQ(day.GetSize(), 4);
  EXPECT_EQ(day[1].GetMinutes(), 750);
  EXPECT_EQ(day[1].GetFlags(), 0x80000003u);
  EXPECT_EQ(day.m_bLunchDeclared, 1);
  EXPECT_EQ(day.m_bLunchFromGiust, 1);
}

// Each refusal raises exactly one error box and leaves the window open. Escape then ends it as
// RESULT_IGNORA.
TEST_F(GiustifWindowTest, OrderingRefusalsKeepTheWindowOpen) {
  struct Refusal {
    int slot;
    int kind;
    const char* message;
  };
  // A GIUST_TRASFERTA_LAB kind is refused outside slot 0, and GIUST_FESTIVO is refused outside
  // slot 2.
  const Refusal refusals[] = {
      {1, model::GIUST_TRASFERTA_LAB, "Traferta Brusko deve essere\nil primo giustificatvo"},
      {2, model::GIUST_TRASFERTA_LAB, "Traferta Brusko deve essere\nil primo giustificatvo"},
      {0, model::GIUST_FESTIVO, "Festivo deve essere\nl'ultimo giustificatvo"},
      {1, model::GIUST_FESTIVO, "Festivo deve essere\nl'ultimo giustificatvo"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.message);
    // Messages are cleared per case so that the size check counts only this case's box.
    m_ui.Clear();
    CDay day = Day(kTue);
    // OpenReview does not touch m_nSlot, so the slot set here holds for the open that follows.
    m_dlg.m_nSlot = r.slot;
    CGiustifWindow& w = OpenReview(day);
    ChooseKind(r.kind);
    Click("ok");
    EXPECT_TRUE(w.isVisible());
    const auto asked = m_ui.Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QString::fromUtf8(r.message));
    EXPECT_EQ(asked[0].icon, platform::MsgIcon::Error);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), CGiustifDlg::RESULT_IGNORA);
  }
  // In their own slots both are taken.
  CDay day = Day(kTue);
  // In slot 2, FESTIVO is accepted and applying it sets m_bHoliday.
  m_dlg.m_nSlot = 2;
  OpenReview(day);
  ChooseKind(model::GIUST_FESTIVO);
  Click("ok");
  EXPECT_EQ(m_window->result(), CGiustifDlg::RESULT_OK);
  m_dlg.ApplyToDay(day);
  EXPECT_EQ(day.m_bHoliday, 1);
}

TEST_F(GiustifWindowTest, EveryWayOutButOkPutsTheEditedDayBack) {
  struct Exit {
    const char* name;
    int result;
  };
  // Ignora and Escape give RESULT_IGNORA. Termina and the close box give RESULT_TERMINA.
  const Exit exits[] = {{"ignora", CGiustifDlg::RESULT_IGNORA},
                        {"escape", CGiustifDlg::RESULT_IGNORA},
                        {"termina", CGiustifDlg::RESULT_TERMINA},
                        {"close box", CGiustifDlg::RESULT_TERMINA}};
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.name);
    // The missing exit at 12:30 was justified earlier, with the lunch mark.
    CDay day = Day(kTue, {In(u"8:00"), Out(u"P12:30"), In(u"13:00"), Out(u"17:00")});
    day.m_giustKind[1] = model::GIUST_TIMBRATURA_MANCANTE;
    day.m_giustTime[1][1] = T(u"12:30");
    day.m_bLunchDeclared = 1;
    day.m_bLunchFromGiust = 1;
    // This copy is what every exit except OK must restore, stamp minutes and flags alike.
    const CDay before = day;

    CGiustifWindow& w = OpenSlot(day, 1);
    // While the slot is open its stamp is out of the day and the fields hold it.
    EXPECT_EQ(day.GetSize(), 3);
    EXPECT_EQ(Shown(1), "");
    EXPECT_EQ(Time(1)->text(), "12:30");
    EXPECT_TRUE(Child<QCheckBox>("codice30First")->isChecked());
    // The time is changed before leaving, so a restore that kept the field's value would show up
    // as 12:45.
    TypeTime(1, "12:45");

    const std::string name = e.name;
    if (name == "ignora") Click("ignora");
    if (name == "escape") QTest::keyClick(Time(1), Qt::Key_Escape);
    if (name == "termina") Click("termina");
    if (name == "close box") w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), e.result);
    ASSERT_EQ(day.GetSize(), before.GetSize());
    for (qsizetype i = 0; i < day.GetSize(); ++i) {
      EXPECT_EQ(day[i].GetMinutes(), before[i].GetMinutes());
      EXPECT_EQ(day[i].GetFlags(), before[i].GetFlags());
    }
    EXPECT_EQ(day.m_bLunchDeclared, 1);
    EXPECT_EQ(day.m_bLunchFromGiust, 1);
  }
}

TEST_F(GiustifWindowTest, AbsenceToJustifyStandsOnRed) {
  // Samples the absence column (shown8) one pixel inside its top-left corner, from a grab of the
  // whole window.
  auto pixel = [this] {
    QLabel* absence = Child<QLabel>("shown8");
    const QImage image = m_window->grab().toImage();
    return image.pixelColor(absence->geometry().topLeft() + QPoint(1, 1));
  };
  CDay day = Day(kTue, {In(u"8:00"), Out(u"12:00"), In(u"13:00"), Out(u"15:00")});
  day.m_srvAssenze = T(u"2:00");
  OpenReview(day);
  // The server's 2:00 of absences shows on red. Choosing a kind alone does not take the red away.
  EXPECT_EQ(pixel(), QColor(255, 0, 0));
  ChooseKind(model::GIUST_RIPOSO_COMPENSATIVO);
  EXPECT_EQ(pixel(), QColor(255, 0, 0));
  dialogtest::Grab(*m_window, "giustifica");

  // This day has no server absences, so the column is not red.
  CDay covered = Day(kTue, {In(u"8:00"), Out(u"12:00")});
  OpenReview(covered);
  EXPECT_NE(pixel(), QColor(255, 0, 0));
}

TEST_F(GiustifWindowTest, GrowsWithItsFontAndCutsNoText) {
  CDay day = Day(kTue, {In(u"8:00"), Out(u"12:00"), In(u"13:00"), Out(u"15:00")});
  day.m_srvPresenza = T(u"0:20");
  day.m_srvAssenze = T(u"2:00");
  CGiustifWindow& w = OpenReview(day);
  ChooseKind(model::GIUST_TRASFERTA);
  const QSize small = w.size();
  QFont font = w.font();
  font.setPointSizeF(font.pointSizeF() * 2);
  w.setFont(font);
  // Lets the font change be handled before adjustSize measures the window.
  QTest::qWait(0);
  w.adjustSize();
  // Doubling the font must grow both sides by more than half. Every visible label with text must
  // also be at least as wide as its size hint and lie inside the window.
  EXPECT_GT(w.width(), small.width() * 3 / 2);
  EXPECT_GT(w.height(), small.height() * 3 / 2);
  for (QLabel* label : w.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_TRUE(w.rect().contains(label->geometry())) << label->text().toStdString();
  }
  dialogtest::Grab(w, "giustifica-large");
}

TEST_F(GiustifWindowTest, TabWalksTheControlsInOrder) {
  CDay day = Day(kTue);
  OpenReview(day);
  ChooseKind(model::GIUST_TIMBRATURA_MANCANTE);
  // Tab starts from the kind list, which ChooseKind focused, and the order wraps back to it at the
  // end.
  const char* const order[] = {"time0",          "time1", "time2",  "time3",   "codice30First",
                               "codice30Second", "ok",    "ignora", "termina", "kind"};
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
  }
}

// WhenModal's polls run on the GUI thread while qWaitFor spins the event loop. Meanwhile the
// worker blocks in RunModal.
TEST_F(GiustifWindowTest, ReviewHostRunsTheWindowFromAWorkerThread) {
  CDay day = Day(kFri);
  m_dlg.m_nKind = model::GIUST_NONE;
  m_dlg.LoadFromDay(day);
  dialogs::CWindowReviewHost host(m_ui);

  dialogtest::WhenModal<CGiustifWindow>([](CGiustifWindow& w) {
    auto* list = w.findChild<QComboBox*>("kind");
    // The kind is set directly here, not with keys.
    list->setCurrentIndex(model::GIUST_PERMESSO_RECUPERO);
    QTest::mouseClick(w.findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  // The wait treats 0 as "not yet returned", so this test relies on every RESULT_* value being
  // nonzero.
  std::atomic<int> result{0};
  // This starts as true, so it reads false only if the worker found itself off the GUI thread.
  std::atomic<bool> onGuiThread{true};
  std::thread worker([&] {
    onGuiThread = QThread::currentThread() == qApp->thread();
    result = host.RunModal(m_dlg);
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result != 0; }, 5000));
  worker.join();
  EXPECT_FALSE(onGuiThread);
  EXPECT_EQ(result, CGiustifDlg::RESULT_OK);
  m_dlg.ApplyToDay(day);
  // No hours on a Friday without stamps: half a day.
  EXPECT_EQ(day.m_giustTime[0][0].GetMinutes(), 240);

  // On the GUI thread it runs the window directly; the close box ends the pass.
  dialogtest::WhenModal<CGiustifWindow>([](CGiustifWindow& w) { w.close(); });
  // On the GUI thread no worker is needed, and the close box yields RESULT_TERMINA.
  EXPECT_EQ(host.RunModal(m_dlg), CGiustifDlg::RESULT_TERMINA);
}

}  // namespace

namespace {

// The month's review pass from a worker thread, as after an import: each day that
// needs a look comes up in turn, answered by the next step of a script.
TEST(GiustifReviewPass, WalksTheDaysFromAWorkerUntilTermina) {
  platform::ScriptedUi ui;
  model::CTempex month;
  // The month has days 14 through 17, each with eight hours of server absences.
  for (int d = 14; d <= 17; ++d) {
    CDay day(2026, 12, d);
    day.m_srvAssenze = T(u"8:00");
    month.Add(day);
  }
  // Day 14+1 loses its absences but carries a server error, so it still needs a look. That makes
  // four days, hence "3 more" on the first title.
  month[1].m_srvAssenze = model::CHour();
  month[1].m_bServerError = 1;

  QStringList shown;
  QStringList titles;
  using Step = std::function<void(CGiustifWindow&)>;
  auto press = [](const char* button) {
    return [button](CGiustifWindow& w) { QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton); };
  };
  // The steps are FERIE and OK on the 14th, Ignora on the 15th, and Termina on the 16th. Termina
  // stops the pass, so the 17th never comes up.
  std::vector<Step> steps = {
      [](CGiustifWindow& w) {
        w.findChild<QComboBox*>("kind")->setCurrentIndex(model::GIUST_FERIE);
        QTest::mouseClick(w.findChild<QPushButton*>("ok"), Qt::LeftButton);
      },
      press("ignora"),
      press("termina"),
  };
  // Each step's action registers the poll for the next step only after it has pressed its button.
  // So the next poll looks for the following day's window.
  std::function<void(std::size_t)> play = [&](std::size_t i) {
    if (i == steps.size()) return;
    dialogtest::WhenModal<CGiustifWindow>([&, i](CGiustifWindow& w) {
      shown << w.findChild<QLabel*>("dayLabel")->text();
      titles << w.windowTitle();
      steps[i](w);
      play(i + 1);
    });
  };
  play(0);

  dialogs::CWindowReviewHost host(ui);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    month.ReviewDays(host);
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 8000));
  worker.join();
  EXPECT_EQ(shown, QStringList({"LUN 14", "MAR 15", "MER 16"}));
  // Four days need a look; each title says how many are still to come.
  EXPECT_EQ(titles, QStringList({"Giustifica - LUN 14 Dicembre 2026 - 3 more days to review",
                                 "Giustifica - MAR 15 Dicembre 2026 - 2 more days to review",
                                 "Giustifica - MER 16 Dicembre 2026 - 1 more day to review"}));
  // After the pass, m_nReviewLeft goes back to -1, so later slot edits get no review suffix in
  // their title.
  EXPECT_EQ(month.m_dlgGiust.m_nReviewLeft, -1) << "a slot edited later is no part of a pass";
  EXPECT_EQ(month[0].m_giustKind[0], model::GIUST_FERIE);
  // Ignora and Termina leave their days without a kind.
  EXPECT_EQ(month[1].m_giustKind[0], model::GIUST_NONE);
  EXPECT_EQ(month[2].m_giustKind[0], model::GIUST_NONE);
}

}  // namespace
