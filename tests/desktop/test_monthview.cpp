#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <atomic>

#include "app/document.h"
#include "app/password.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/monthview.h"
#include "dialogs/giustifwindow.h"
#include "dialogs/monthsel.h"
#include "grid/grideditors.h"
#include "model/calendar.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "qtapp.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/smtppeer.h"
#include "support/tempsettings.h"

namespace desktop {
namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

using desktop_test::ModalAnswer;
using desktop_test::WaitUntil;

const QColor kRed(255, 0, 0);
const QColor kRedText(0xC0, 0, 0);
const QColor kWhite(255, 255, 255);

model::CTimbratura Stamp(const char16_t* text, bool exit) {
  model::CTimbratura s;
  s.ParseStamp(text, exit);
  return s;
}

// March 2024, Friday the 1st: two stamps on the 1st, nothing else.
model::CTempex March() {
  model::CTempex m;
  m.m_strNome = "ROSSI MARIO";
  for (int d = 1; d <= 31; ++d) {
    model::CDay day(2024, 3, d);
    if (d == 1) {
      day.Add(Stamp(u"7:53", false));
      day.Add(Stamp(u"14:07", true));
    }
    m.Add(day);
  }
  m.Compute();
  return m;
}

class MonthViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.isValid());
    platform::WriteSetting(platform::StringSetting::PATH, m_files.path());
    m_path = m_files.filePath("2024_03.tpx");
    ASSERT_EQ(model::SaveMonthFile(m_path, March()), model::MonthFileResult::Ok);
  }

  model::CTempex Saved(const QString& path) {
    model::CTempex month;
    platform::ScriptedUi quiet;
    EXPECT_EQ(model::LoadMonthFile(path, month, quiet), model::MonthFileResult::Ok);
    return month;
  }

  // Types text into a cell through the grid's editor and presses Enter.
  static void Type(CMonthView& view, int row, int column, const QString& text) {
    view.SetCurrentCell(grid::CGrid::kMainLevel, row, column);
    view.BeginEdit(grid::CGrid::kMainLevel, row, column);
    ASSERT_TRUE(view.IsEditing());
    view.Editor()->selectAll();
    QTest::keyClicks(view.Editor(), text);
    QTest::keyClick(view.Editor(), Qt::Key_Return);
  }

  static QColor Back(const CMonthView& view, int row, int column) {
    return view.GetCellBrushColor(grid::CGrid::kMainLevel, row, column, 0);
  }

  // What a screen reader says of a cell besides its text: the meaning of its colour.
  static QString SaidOf(CMonthView& view, int row, int column) {
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(&view);
    if (!sheet || !sheet->tableInterface()) return QStringLiteral("<no table>");
    QAccessibleInterface* cell = sheet->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Description) : QStringLiteral("<no cell>");
  }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_files;
  QString m_path;
};

TEST_F(MonthViewTest, AMonthFileOnTheCommandLineFillsTheSheet) {
  platform::WriteSetting(platform::IntSetting::GridColor, 0x804020);
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  const CMonthView& view = tempex.View();
  EXPECT_EQ(view.GetCellText(1, 0), "Marzo");
  EXPECT_EQ(view.GetCellText(2, 0), "2024");
  EXPECT_EQ(view.GetCellText(3, 0), "VEN 01");
  EXPECT_EQ(view.GetCellText(3, 1), "07:53");
  EXPECT_EQ(view.GetCellText(3, 2), "14:07");
  EXPECT_EQ(view.GetCellText(5, 0), "DOM 03");
  EXPECT_EQ(view.GetCellTextColor(grid::CGrid::kMainLevel, 5, 0, 0), kRedText) << "Sundays are red";
  EXPECT_EQ(view.GetCellText(36, 11), "ROSSI MARIO");
  EXPECT_EQ(view.GridColor(), QColor(0x20, 0x40, 0x80)) << "the stored grid colour";
  EXPECT_TRUE(tempex.Frame().windowTitle().startsWith("2024_03.tpx"));
  EXPECT_TRUE(tempex.Frame().RecentFiles().contains(QFileInfo(m_path).absoluteFilePath()));
}

TEST_F(MonthViewTest, ATypedStampIsStoredAndSavedARefusedOneTurnsRed) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();
  constexpr int kDay4 = 3 + 3;

  Type(view, kDay4, 1, "8.30");
  EXPECT_EQ(view.GetCellText(kDay4, 1), "08:30");
  EXPECT_EQ(Back(view, kDay4, 1), kWhite);
  Type(view, kDay4, 2, "abc");
  EXPECT_EQ(view.GetCellText(kDay4, 2), "abc") << "a refused text stays as typed";
  EXPECT_EQ(Back(view, kDay4, 2), kRed);
  EXPECT_EQ(SaidOf(view, kDay4, 2), "Refused: not a valid entry");
  EXPECT_EQ(SaidOf(view, kDay4, 1), "");
  EXPECT_TRUE(tempex.Document().IsModified());

  tempex.Frame().Command(ID_FILE_SAVE)->trigger();
  EXPECT_FALSE(tempex.Document().IsModified());
  const model::CTempex saved = Saved(m_path);
  ASSERT_EQ(saved.GetAt(3).GetSize(), 1);
  EXPECT_EQ(saved.GetAt(3).GetAt(0).GetMinutes(), 8 * 60 + 30);
  EXPECT_FALSE(saved.GetAt(3).GetAt(0).IsExit());
}

TEST_F(MonthViewTest, TheYearAndMonthCellsChangeTheMonth) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();

  Type(view, 2, 0, "2023");
  EXPECT_EQ(view.GetCellText(3, 0), "MER 01") << "1 March 2023 was a Wednesday";
  EXPECT_EQ(view.GetCellText(3, 1), "07:53") << "the stamps stay";
  EXPECT_TRUE(tempex.Document().GetPathName().endsWith("2023_03.tpx"));

  // The month cell offers the twelve names in a list.
  view.SetCurrentCell(grid::CGrid::kMainLevel, 1, 0);
  view.BeginEdit(grid::CGrid::kMainLevel, 1, 0);
  ASSERT_TRUE(view.IsEditing());
  grid::CGridList* list = view.Editor()->List();
  list->show();
  list->setCurrentRow(3);  // Aprile
  list->hide();
  QTest::keyClick(view.Editor(), Qt::Key_Return);
  EXPECT_EQ(view.GetCellText(1, 0), "Aprile");
  EXPECT_EQ(view.GetCellText(33, 0), "") << "April has 30 days";
  EXPECT_EQ(tempex.Document().Month().GetSize(), 30);
  EXPECT_TRUE(tempex.Document().GetPathName().endsWith("2023_04.tpx"));
}

// Every month of the month cell's list, chosen as a user chooses it: the
// button, then a click on the name. Each brings its own days.
TEST_F(MonthViewTest, EveryMonthOfTheListCanBeChosen) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();
  view.resize(1200, 800);
  view.show();
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    const QPoint cell = view.GetCellRect(grid::CGrid::kMainLevel, 1, 0).center();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(view.IsEditing());
    QWidget* button = view.Editor()->Button();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    grid::CGridList* list = view.Editor()->List();
    ASSERT_TRUE(list->isVisible());
    QListWidgetItem* item = list->item(m - 1);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());

    EXPECT_EQ(tempex.Document().Month().GetMonth(), m);
    EXPECT_EQ(tempex.Document().Month().GetSize(), model::DaysInMonth(2024, m));
    EXPECT_EQ(view.GetCellText(1, 0), model::MonthName(m));
    EXPECT_EQ(Back(view, 1, 0), kWhite);
    const model::CDay first(2024, m, 1);
    EXPECT_EQ(view.GetCellText(3, 0), model::GetWeekdayName(first) + " 01");
    EXPECT_EQ(view.GetCellText(33, 0).isEmpty(), model::DaysInMonth(2024, m) < 31);
    EXPECT_TRUE(tempex.Document().GetPathName().endsWith(QStringLiteral("2024_%1.tpx").arg(m, 2, 10, QChar('0'))));
  }
}

// A month or year the document refuses keeps the typed text, red, and the
// month stays as it was.
TEST_F(MonthViewTest, ARefusedMonthOrYearTurnsRed) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();
  // A choice cell takes any text through the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("Ottoble"));
  view.SetCurrentCell(grid::CGrid::kMainLevel, 1, 0);
  view.Paste();
  EXPECT_EQ(view.GetCellText(1, 0), "Ottoble");
  EXPECT_EQ(Back(view, 1, 0), kRed);
  EXPECT_EQ(tempex.Document().Month().GetMonth(), 3);
  EXPECT_EQ(view.GetCellText(3, 0), "VEN 01") << "the days are still March's";

  Type(view, 2, 0, "99999999999");
  EXPECT_EQ(view.GetCellText(2, 0), "99999999999");
  EXPECT_EQ(Back(view, 2, 0), kRed);
  EXPECT_EQ(tempex.Document().Month().GetYear(), 2024);

  // Put right, both marks go.
  QGuiApplication::clipboard()->setText(QStringLiteral("Ottobre"));
  view.SetCurrentCell(grid::CGrid::kMainLevel, 1, 0);
  view.Paste();
  Type(view, 2, 0, "2025");
  EXPECT_EQ(tempex.Document().Month().GetMonth(), 10);
  EXPECT_EQ(tempex.Document().Month().GetYear(), 2025);
  EXPECT_EQ(Back(view, 1, 0), kWhite);
  EXPECT_EQ(Back(view, 2, 0), kWhite);
}

TEST_F(MonthViewTest, ADamagedFileKeepsTheMonthAndPathThatWereOpen) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  const QString damaged = m_files.filePath("damaged.tpx");
  ASSERT_TRUE(WriteFile(damaged, QByteArray("not a month file at all")));

  auto ok = ModalAnswer::Next<QMessageBox>([](QMessageBox& box) { static_cast<QDialog&>(box).accept(); });
  EXPECT_FALSE(tempex.OpenDocumentFile(damaged));
  EXPECT_TRUE(ok->answered()) << "the user is told";
  EXPECT_EQ(tempex.Document().GetPathName(), m_path);
  EXPECT_EQ(tempex.View().GetCellText(3, 1), "07:53");
  EXPECT_EQ(ReadFile(damaged), QByteArray("not a month file at all"));
}

TEST_F(MonthViewTest, AFailedSaveSaysSoAndKeepsTheMonthModified) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  Type(tempex.View(), 6, 1, "8.30");
  // A folder where the file was: no file can be written there.
  ASSERT_TRUE(QFile::remove(m_path));
  ASSERT_TRUE(QDir().mkdir(m_path));
  QString told;
  auto message = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
    told = box.text();
    static_cast<QDialog&>(box).accept();
  });
  tempex.Frame().Command(ID_FILE_SAVE)->trigger();
  EXPECT_TRUE(message->answered());
  EXPECT_FALSE(told.isEmpty());
  EXPECT_TRUE(tempex.Document().IsModified());
  EXPECT_TRUE(tempex.Frame().windowTitle().contains('*'));
}

// The review pass: the first day gets "Ferie", the second is skipped.
void AnswerReview(int& reviews) {
  auto* window = qobject_cast<dialogs::CGiustifWindow*>(QApplication::activeModalWidget());
  if (!window) return;
  ++reviews;
  if (reviews == 1) {
    auto* kind = window->findChild<QComboBox*>();
    ASSERT_NE(kind, nullptr);
    const int ferie = kind->findText("Ferie", Qt::MatchStartsWith);
    ASSERT_GE(ferie, 0);
    kind->setCurrentIndex(ferie);
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  } else {
    QTest::keyClick(window, Qt::Key_Escape);  // "Ignora"
  }
}

TEST_F(MonthViewTest, ImportHtmlReviewsTheDaysToJustifyAndCarriesTheBalance) {
  PageMaker pages;
  const QString page = pages.Page("march", R"({"name": "ROSSI MARIO", "year": 2024, "month": 3, "days": [
      {"day": 4, "stamps": ["8:10", "11:00"], "assenze": "4:00"},
      {"day": 5, "stamps": ["7:55", "12:41", "13:24", "16:00"], "lunch": true},
      {"day": 6, "stamps": ["8:10", "12:00"], "assenze": "2:00"}]})");
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  model::CTempex february;
  for (int d = 1; d <= 29; ++d) february.Add(model::CDay(2024, 2, d));
  february.m_saldoSucc = model::CHour(95);
  ASSERT_EQ(model::SaveMonthFile(m_files.filePath("2024_02.tpx"), february), model::MonthFileResult::Ok);
  QFile::remove(m_path);

  CTempex_ZUNKApp tempex;
  auto month = ModalAnswer::Next<QDialog>([](QDialog& d) { d.accept(); });  // the month selection
  ASSERT_TRUE(tempex.InitInstance({}));
  auto choose = ModalAnswer::Next<QFileDialog>([&](QFileDialog& d) {
    EXPECT_EQ(d.nameFilters().value(0), "Cartellino file (*.htm)");
    desktop_test::ChooseFile(d, page);
  });

  int reviews = 0;
  bool greyedWhileRunning = false;
  bool closeRefused = false;
  QTimer reviewer;
  QObject::connect(&reviewer, &QTimer::timeout, &reviewer, [&] {
    // While a review window is open the worker waits in it: the import runs.
    if (reviews == 0 && qobject_cast<dialogs::CGiustifWindow*>(QApplication::activeModalWidget())) {
      greyedWhileRunning = !tempex.Frame().Command(ID_FILE_SAVE)->isEnabled() &&
                           !tempex.Frame().Command(ID_IMPORT_WEB)->isEnabled() &&
                           !tempex.Frame().Command(ID_EDIT_PASTE)->isEnabled();
      // Closing asks whether to stop the import; No keeps both.
      auto keep = ModalAnswer::Next<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.text(), "An import is still running. Stop it and close the window?");
        box.button(QMessageBox::No)->click();
      });
      closeRefused = !tempex.Frame().close() && keep->answered();
    }
    AnswerReview(reviews);
  });
  reviewer.start(20);
  tempex.Frame().Command(ID_IMPORT_HTML)->trigger();
  EXPECT_TRUE(choose->answered());
  WaitUntil([&] { return !tempex.Document().IsWorkerRunning() && reviews >= 2; });
  WaitUntil([&] { return tempex.Frame().Command(ID_FILE_SAVE)->isEnabled(); }, 2000);
  reviewer.stop();

  EXPECT_EQ(reviews, 2);
  EXPECT_TRUE(greyedWhileRunning);
  EXPECT_TRUE(closeRefused);
  EXPECT_TRUE(tempex.Frame().isVisible());
  EXPECT_TRUE(tempex.Frame().Command(ID_FILE_SAVE)->isEnabled());
  const CMonthView& view = tempex.View();
  EXPECT_EQ(view.GetCellText(6, 1), "08:10");
  EXPECT_EQ(view.GetCellText(6, 19), "F") << "Ferie on the 4th";
  EXPECT_EQ(view.GetCellText(8, 19), "") << "the 6th was skipped";
  EXPECT_EQ(view.GetCellText(36, 2), "01:35") << "February's balance carried in";
  EXPECT_TRUE(tempex.Document().GetPathName().endsWith("2024_03.tpx"));

  // Closing now asks about the changes; No lets the window go.
  auto no = ModalAnswer::Next<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  EXPECT_TRUE(tempex.Frame().close());
  EXPECT_TRUE(no->answered());
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

TEST_F(MonthViewTest, PrintPreviewShowsTheMonthsPages) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  ASSERT_TRUE(tempex.Frame().Command(ID_FILE_PRINT_PREVIEW)->isEnabled());
  auto preview = ModalAnswer::Next<QPrintPreviewDialog>([](QPrintPreviewDialog& d) { d.reject(); });
  tempex.Frame().Command(ID_FILE_PRINT_PREVIEW)->trigger();
  EXPECT_TRUE(preview->answered());
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// Answers whatever the import asks, from a timer on the GUI thread: the month
// (March 2024), each justification window ("Ignora"), the mail question (Yes)
// and any other message (OK), keeping the texts of the messages.
class ImportAnswers {
 public:
  ImportAnswers() {
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Answer(); });
    m_timer.start(20);
  }
  QStringList messages;
  int reviews = 0;

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* month = qobject_cast<dialogs::CMonthSelDlg*>(modal)) {
      month->Calendar()->setSelectedDate(QDate(2024, 3, 15));
      static_cast<QDialog*>(month)->accept();
    } else if (auto* review = qobject_cast<dialogs::CGiustifWindow*>(modal)) {
      ++reviews;
      review->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      // Over the open month the import asks Merge, Replace or Cancel: the
      // server's month as it is.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QLatin1String("Replace")) yes = b;
      (yes ? yes : box->buttons().front())->click();
    }
  }
  QTimer m_timer;
};

TEST_F(MonthViewTest, ImportWebFetchesTheMonthAndMailsThePages) {
  auto server = testing_support::FakeServer::Demo();
  ASSERT_GT(server->Port(), 0) << "the demo server did not start";
  nettest::SmtpPeer smtp("accept");
  ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
  platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, server->Url(""));
  platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario");
  ASSERT_TRUE(testing_support::StoreProtected("rossi2024", "Rossi Mario"));
  platform::WriteSetting(platform::StringSetting::SERVER, smtp.Address());
  platform::WriteSetting(platform::StringSetting::MAILTO, "boss@example.org");

  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  ImportAnswers answers;
  tempex.Frame().Command(ID_IMPORT_WEB)->trigger();
  EXPECT_TRUE(WaitUntil([&] { return !tempex.Document().IsWorkerRunning() && !smtp.Messages().isEmpty(); }, 30000));
  WaitUntil([&] { return !tempex.Document().IsWorkerRunning(); });

  EXPECT_TRUE(answers.messages.contains("Send Mail To boss@example.org ?")) << answers.messages.join('|').toStdString();
  EXPECT_GT(answers.reviews, 0);
  const CMonthView& view = tempex.View();
  EXPECT_EQ(view.GetCellText(1, 0), "Marzo");
  EXPECT_EQ(view.GetCellText(36, 11), "ROSSI MARIO");
  EXPECT_EQ(view.GetCellText(6, 1), "08:10") << "the 4th as the server has it";
  ASSERT_EQ(smtp.Messages().size(), 1);
  nettest::SmtpPeer::Parsed mail;
  QString error;
  QTemporaryDir out;
  ASSERT_TRUE(nettest::SmtpPeer::Parse(smtp.Messages().front(), out.path(), mail, &error)) << error.toStdString();
  EXPECT_EQ(mail.attachments, QStringList({"cartellino.htm", "giustificativi.htm"}));
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// The window paints its first month without the libraries of what it does
// later: libcurl and what it brings (Kerberos, LDAP, TLS) are opened by the first
// HTTP request, libsodium by the first password protected or signature checked,
// Qt Print Support by the first print command and Qt Charts by the first year
// overview, each with the module of ours that uses it.
TEST_F(MonthViewTest, TheFirstPaintLoadsNoLibraryOfLaterCommands) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("LD_DEBUG", "files");  // the loader names every library it opens
  const QString program = QStringLiteral(TEMPEX_BINARY_DIR "/src/desktop/tempex_zunk");
  QByteArray loaded;
  ASSERT_EQ(RunProgram(program, {"--exit-after-first-paint", m_path}, nullptr, &loaded, 30000, env), 0);
  ASSERT_TRUE(loaded.contains("libQt6Widgets")) << "the loader's trace is there";
  // (Qt SVG itself may come: Qt's SVG image plugin brings it when the style reads
  // the toolbar's pictures, probing every image format.)
  for (const char* later : {"libcurl", "libkrb5", "libldap", "libgnutls", "libssh2", "libsodium", "libQt6PrintSupport",
                            "libQt6Charts", "libQt6OpenGL", "libtempex_zunk_print", "libtempex_zunk_year"})
    EXPECT_FALSE(loaded.contains(later)) << later;
}

TEST(TempexZunkCommandLineTest, HelpAndVersionAnswerWithoutAWindowSystem) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  const QString program = QStringLiteral(TEMPEX_BINARY_DIR "/src/desktop/tempex_zunk");
  QByteArray out;
  ASSERT_EQ(RunProgram(program, {"--help"}, &out, nullptr, 10000, env), 0);
  EXPECT_TRUE(out.contains("Usage:")) << out.toStdString();
  EXPECT_TRUE(out.contains("file.tpx"));
  EXPECT_FALSE(out.contains("exit-after-first-paint")) << "a measuring aid, not for users";
  ASSERT_EQ(RunProgram(program, {"--version"}, &out, nullptr, 10000, env), 0);
  EXPECT_TRUE(out.startsWith("Tempex_ZUNK ")) << out.toStdString();
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// A window just opened takes the keys once the window system made it active;
// until then they would go to the window behind it.
void WaitForTheKeys() {
  WaitUntil(
      [] {
        QWidget* modal = QApplication::activeModalWidget();
        return QApplication::focusWidget() != nullptr && (modal == nullptr || QApplication::activeWindow() == modal);
      },
      5000);
}
// Keys go where a user's keys go: to the widget with the focus, one at a time,
// so a key that opens an editor hands the next ones to it.
void Keys(const QString& text) {
  WaitForTheKeys();
  for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  WaitForTheKeys();
  QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "no widget has the keys";
  QTest::keyClick(target, key, modifiers);
}
// The offscreen platform has no window manager to hand the keys back to the
// window a dialog closed over; a desktop does that on its own.
void BackToTheWindow(QWidget& window) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
std::pair<int, int> Current(const CMonthView& view) { return {view.CurrentRow(), view.CurrentColumn()}; }

const QColor kYellow(255, 255, 0);

// An exit typed before its entry is no negative work: the day is inconsistent,
// its balance cell yellow, the stretch not counted.
TEST_F(MonthViewTest, AnExitBeforeItsEntryMarksTheDayInconsistent) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();
  constexpr int kDay5 = 3 + 4;  // Tuesday 5 March 2024
  Type(view, kDay5, 1, "8.30");
  Type(view, kDay5, 2, "7.00");
  EXPECT_EQ(view.GetCellText(kDay5, 2), "07:00") << "a time like any other";
  EXPECT_EQ(Back(view, kDay5, 2), kWhite);
  EXPECT_EQ(Back(view, kDay5, 23), kYellow);
  EXPECT_EQ(SaidOf(view, kDay5, 23), "Inconsistent day");
  EXPECT_EQ(view.GetCellText(kDay5, 11), "") << "no worked time";
  EXPECT_EQ(view.GetCellText(kDay5, 23), "-08:00");
  EXPECT_EQ(tempex.Document().Month().GetAt(4).m_bValid, 0);
  // Put right, the day is consistent again.
  Type(view, kDay5, 2, "17.00");
  EXPECT_EQ(Back(view, kDay5, 23), kWhite);
  EXPECT_EQ(SaidOf(view, kDay5, 23), "");
  EXPECT_EQ(view.GetCellText(kDay5, 11), "08:00");
}

// Enter, F2 and Space on a "Giustif." cell open the justification window on
// that day and slot, as a double-click does.
TEST_F(MonthViewTest, KeysOpenTheJustificationWindowFromAGiustifCell) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMonthView& view = tempex.View();
  tempex.Frame().show();
  view.setFocus();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F2, Qt::Key_Space}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QString title;
    auto window = ModalAnswer::Next<dialogs::CGiustifWindow>([&](dialogs::CGiustifWindow& w) {
      title = w.windowTitle();
      QTest::keyClick(&w, Qt::Key_Escape);  // "Ignora"
    });
    view.SetCurrentCell(grid::CGrid::kMainLevel, 3 + 5, 20);  // the 6th, second slot
    QTest::keyClick(&view, key);
    EXPECT_TRUE(window->answered());
    EXPECT_EQ(title, "Giustifica - MER 06 Marzo 2024");
    EXPECT_FALSE(tempex.Document().IsModified());
  }
}

// The whole routine of a month without the mouse: the month question, open,
// a day's stamps, a justification, another month, save, print preview, exit.
TEST_F(MonthViewTest, AWholeMonthFromTheKeyboard) {
  CTempex_ZUNKApp tempex;
  CMainFrame& frame = tempex.Frame();
  CMonthView& view = tempex.View();
  auto question = ModalAnswer::Next<dialogs::CMonthSelDlg>([](dialogs::CMonthSelDlg&) { Key(Qt::Key_Return); });
  ASSERT_TRUE(tempex.InitInstance({}));
  EXPECT_TRUE(question->answered());
  BackToTheWindow(frame);
  ASSERT_EQ(QApplication::focusWidget(), &view) << "the sheet has the keys";
  EXPECT_EQ(Current(view), std::make_pair(3, 1)) << "on the first day's entry";

  // Open: Ctrl+O, the file's name, Enter.
  auto open = ModalAnswer::Next<QFileDialog>([this](QFileDialog&) {
    Keys(m_path);
    Key(Qt::Key_Return);
  });
  Key(Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(open->answered());
  ASSERT_EQ(tempex.Document().GetPathName(), m_path);
  BackToTheWindow(frame);
  ASSERT_EQ(QApplication::focusWidget(), &view) << "the sheet has the keys again";

  // Monday the 4th: four stamps, Enter after each moving on to the next.
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(Current(view), std::make_pair(6, 1));
  for (const char* stamp : {"8.30", "12.30", "13.15", "17.45"}) {
    Keys(stamp);
    Key(Qt::Key_Return);
  }
  EXPECT_EQ(view.GetCellText(6, 1), "08:30");
  EXPECT_EQ(view.GetCellText(6, 4), "17:45");
  EXPECT_EQ(Current(view), std::make_pair(6, 5));

  // Tuesday the 5th justified as "Ferie": End, back over the gap to the first
  // "Giustif.", Enter opens the window, F picks "Ferie", Enter is OK.
  Key(Qt::Key_Down);
  Key(Qt::Key_End);
  EXPECT_EQ(Current(view), std::make_pair(7, 23));
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Left);
  EXPECT_EQ(Current(view), std::make_pair(7, 19));
  auto justify = ModalAnswer::Next<dialogs::CGiustifWindow>([](dialogs::CGiustifWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Giustifica - MAR 05 Marzo 2024");
    WaitForTheKeys();
    EXPECT_EQ(qobject_cast<QComboBox*>(QApplication::focusWidget()), w.findChild<QComboBox*>("kind"));
    Key(Qt::Key_F);
    Key(Qt::Key_Return);
  });
  Key(Qt::Key_Return);
  ASSERT_TRUE(justify->answered());
  BackToTheWindow(frame);
  EXPECT_EQ(view.GetCellText(7, 19), "F");
  EXPECT_EQ(view.GetCellText(7, 23), "00:00") << "a day of Ferie owes nothing";

  // April: to the month cell, F4, one down, Enter.
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(view), std::make_pair(1, 0));
  Key(Qt::Key_F4);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_EQ(view.GetCellText(1, 0), "Aprile");
  EXPECT_EQ(tempex.Document().Month().GetMonth(), 4);
  EXPECT_EQ(view.GetCellText(3, 0), "LUN 01");
  const QString april = m_files.filePath("2024_04.tpx");
  EXPECT_EQ(tempex.Document().GetPathName(), april);

  // Save.
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(tempex.Document().IsModified());
  ASSERT_TRUE(QFileInfo::exists(april));
  EXPECT_EQ(Saved(april).GetAt(3).GetSize(), 4) << "the stamps typed on the 4th";

  // Print preview and exit from the menu: F10 opens File, a letter picks.
  // The month still has findings (days with no stamps): Enter goes on.
  auto goOn = ModalAnswer::Next<QMessageBox>([](QMessageBox&) { Key(Qt::Key_Return); });
  auto preview = ModalAnswer::Next<QPrintPreviewDialog>([](QPrintPreviewDialog&) { Key(Qt::Key_Escape); });
  Key(Qt::Key_F10);
  Key(Qt::Key_V);
  EXPECT_TRUE(goOn->answered());
  EXPECT_TRUE(preview->answered());
  ASSERT_TRUE(frame.isVisible());
  BackToTheWindow(frame);
  Key(Qt::Key_F10);
  Key(Qt::Key_X);
  EXPECT_FALSE(frame.isVisible()) << "Exit closed the window";
}

// At 800 x 600 the sheet scrolls; its headings, the month and year and the day
// labels stay in view, and clicks and keys find what is shown.
TEST_F(MonthViewTest, At800x600TheHeadingsAndTheDaysStayInView) {
  CTempex_ZUNKApp tempex;
  ASSERT_TRUE(tempex.InitInstance({m_path}));
  CMainFrame& frame = tempex.Frame();
  CMonthView& view = tempex.View();
  frame.resize(800, 600);
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  const QRect month = view.GetCellRect(grid::CGrid::kMainLevel, 1, 0);
  const QRect heading = view.GetCellRect(grid::CGrid::kMainLevel, 0, 23);
  ASSERT_GT(heading.right(), view.viewport()->width()) << "the window is narrower than the sheet";

  view.setFocus();
  Key(Qt::Key_End, Qt::ControlModifier);  // the balance carried out, bottom right
  EXPECT_EQ(Current(view), std::make_pair(36, 23));
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  EXPECT_GT(view.verticalScrollBar()->value(), 0);
  EXPECT_EQ(view.GetCellRect(grid::CGrid::kMainLevel, 1, 0), month);
  const QRect saldo = view.GetCellRect(grid::CGrid::kMainLevel, 0, 23);
  EXPECT_EQ(saldo.top(), heading.top()) << "the headings stay at the top";
  EXPECT_TRUE(view.viewport()->rect().contains(saldo.adjusted(0, 0, -1, -1)));
  const QRect last = view.GetCellRect(grid::CGrid::kMainLevel, 33, 0);
  EXPECT_EQ(last.left(), month.left()) << "the day labels stay at the left";
  EXPECT_TRUE(view.viewport()->rect().contains(last.center()));
  const grid::CGrid::Hit hit = view.HitTest(last.center());
  EXPECT_EQ(std::make_pair(hit.row, hit.column), std::make_pair(33, 0));
  const QImage picture = frame.grab().toImage();
  const QByteArray folder = qgetenv("TEMPEX_GRID_GRAB");
  if (!folder.isEmpty()) picture.save(QString::fromLocal8Bit(folder) + "/window_800x600_scrolled.png");
  // Back to the first day: everything where it started.
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace desktop
