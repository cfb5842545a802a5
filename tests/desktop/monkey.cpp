// tempex_monkey: drives the real window on the offscreen platform with a seeded
// random stream of keys, clicks, menu commands and answers to every modal
// window, and checks after every step that the program lives and that every
// month file it saved reads back with what the window showed.
//
//   tempex_monkey --seed 7 --events 5000 --log monkey.log
//   tempex_monkey --seed 8 --minutes 10
//
// Everything stays on this machine: a temporary HOME and XDG tree, the demo
// attendance server and an SMTP peer on 127.0.0.1. A finding stops the run with
// exit code 1 and names the seed and the event, so `--seed N --events K`
// replays the stream up to it (an event that stops an import at a random moment
// may take another path on replay; the log shows which).

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/document.h"
#include "app/monthimport.h"
#include "app/monthsheet.h"
#include "app/password.h"
#include "app/recentfiles.h"
#include "app/sheetlayout.h"
#include "desktop/application.h"
#include "desktop/commands.h"
#include "desktop/mainframe.h"
#include "desktop/monthview.h"
#include "desktop/qtapp.h"
#include "dialogs/folderdialog.h"
#include "dialogs/giustifwindow.h"
#include "dialogs/historydlg.h"
#include "dialogs/mergedlg.h"
#include "dialogs/monthsel.h"
#include "dialogs/preferences.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/fakekeyring.h"
#include "support/fakeserver.h"
#include "support/pages.h"
#include "support/smtppeer.h"
#include "update/progressdlg.h"

namespace {

struct Options {
  std::uint64_t seed = 1;
  long long events = -1;  // -1: as many as the minutes allow
  double minutes = 0;     // 0: no time limit
  QString log;            // every event and answer, one a line
  bool verbose = false;   // the log on standard output too
  int stallSeconds = 60;
};

// What ended the run early.
struct Finding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Usage() {
  std::fputs(
      "usage: tempex_monkey [--seed N] [--events N] [--minutes M] [--log FILE] [--verbose]\n"
      "                     [--stall-seconds S]\n"
      "Drives the Tempex_ZUNK window on the offscreen platform with a random stream of\n"
      "events from the seed; stops at the first finding (exit code 1). Without --events\n"
      "and --minutes it runs 2000 events.\n",
      stderr);
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    char* end = nullptr;
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (a == "-h" || a == "--help") return false;
    if ((v = value()) == nullptr) return false;
    if (a == "--seed") {
      o.seed = std::strtoull(v, &end, 10);
    } else if (a == "--events") {
      o.events = std::strtoll(v, &end, 10);
      if (o.events < 0) return false;
    } else if (a == "--minutes") {
      o.minutes = std::strtod(v, &end);
      if (o.minutes < 0) return false;
    } else if (a == "--stall-seconds") {
      o.stallSeconds = int(std::strtol(v, &end, 10));
      if (o.stallSeconds < 1) return false;
    } else if (a == "--log") {
      o.log = QString::fromLocal8Bit(v);
      end = const_cast<char*>(v + std::strlen(v));
    } else {
      return false;
    }
    if (end == nullptr || *end != '\0') return false;
  }
  if (o.events < 0 && o.minutes == 0) o.events = 2000;
  return true;
}

// No exception may leave an event handler: Qt cannot unwind through its event
// loop, and the window promises one catch at the command boundary.
class MonkeyApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  std::function<void(const QString&)> onEscape;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      if (onEscape) onEscape(QStringLiteral("an exception escaped to the event loop: %1").arg(e.what()));
    } catch (...) {
      if (onEscape) onEscape(QStringLiteral("an exception of unknown type escaped to the event loop"));
    }
    return false;
  }
};

// Help > Manual hands the manual to the desktop; here it lands in this object
// instead of starting another program.
class ManualCatcher final : public QObject {
  Q_OBJECT
 public:
  int opened = 0;
 public Q_SLOTS:
  void openUrl(const QUrl&) { ++opened; }
};

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Texts typed into whatever has the focus: cells of every kind, the month and
// year, the name, and nonsense.
const char* const kTexts[] = {"8.30",   "08:30",    "7:53",   "12.41", "P 13:00", "13:24",       "16",    "17:05",
                              "* 1:15", "1:15",     "T 0:45", "0:30",  "-2:10",   "abc",         "25:99", "Marzo",
                              "Aprile", "Febbraio", "2024",   "1899",  "99999",   "ROSSI MARIO", "9",     ":",
                              "12:60",  "P",        "*",      "-",     "0",       "23:59",       "8.30 9"};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
  int weight;
};

const Key kKeys[] = {
    {Qt::Key_Left, Qt::NoModifier, "Left", 8},
    {Qt::Key_Right, Qt::NoModifier, "Right", 8},
    {Qt::Key_Up, Qt::NoModifier, "Up", 8},
    {Qt::Key_Down, Qt::NoModifier, "Down", 8},
    {Qt::Key_Return, Qt::NoModifier, "Enter", 8},
    {Qt::Key_Escape, Qt::NoModifier, "Escape", 4},
    {Qt::Key_Delete, Qt::NoModifier, "Delete", 4},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace", 2},
    {Qt::Key_F2, Qt::NoModifier, "F2", 4},
    {Qt::Key_F4, Qt::NoModifier, "F4", 1},
    {Qt::Key_Space, Qt::NoModifier, "Space", 2},
    {Qt::Key_Tab, Qt::NoModifier, "Tab", 2},
    {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab", 1},
    {Qt::Key_Home, Qt::NoModifier, "Home", 1},
    {Qt::Key_End, Qt::NoModifier, "End", 1},
    {Qt::Key_PageDown, Qt::NoModifier, "PageDown", 1},
    {Qt::Key_PageUp, Qt::NoModifier, "PageUp", 1},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z", 5},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z", 3},
    {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y", 2},
    {Qt::Key_C, Qt::ControlModifier, "Ctrl+C", 2},
    {Qt::Key_X, Qt::ControlModifier, "Ctrl+X", 2},
    {Qt::Key_V, Qt::ControlModifier, "Ctrl+V", 2},
    {Qt::Key_S, Qt::ControlModifier, "Ctrl+S", 2},
    {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+S", 1},
    {Qt::Key_N, Qt::ControlModifier, "Ctrl+N", 1},
    {Qt::Key_O, Qt::ControlModifier, "Ctrl+O", 1},
    {Qt::Key_I, Qt::ControlModifier, "Ctrl+I", 1},
    {Qt::Key_W, Qt::ControlModifier, "Ctrl+W", 1},
    {Qt::Key_Q, Qt::ControlModifier, "Ctrl+Q", 1},
    {Qt::Key_F1, Qt::NoModifier, "F1", 1},
    {Qt::Key_F10, Qt::NoModifier, "F10", 1},
};

// The commands a user reaches for most; the rest of the menus come by way of
// every enabled menu item.
const int kCommonCommands[] = {desktop::ID_FILE_NEW,     desktop::ID_FILE_OPEN,   desktop::ID_FILE_SAVE,
                               desktop::ID_FILE_SAVE_AS, desktop::ID_IMPORT_HTML, desktop::ID_IMPORT_WEB,
                               desktop::ID_EDIT_UNDO,    desktop::ID_EDIT_REDO,   desktop::ID_FILE_PRINT_PREVIEW,
                               desktop::ID_PREFERENCES,  desktop::ID_GRID_COLOR,  desktop::ID_EDIT_CUT,
                               desktop::ID_EDIT_COPY,    desktop::ID_EDIT_PASTE};

class Monkey {
 public:
  Monkey(const Options& options, MonkeyApplication& qapp, const QString& root)
      : m_options(options), m_qapp(qapp), m_rng(options.seed), m_root(root) {}

  int Run();

 private:
  // --- The stream ---------------------------------------------------------------
  int Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <typename T, std::size_t N>
  const T& PickOf(const T (&items)[N]) {
    return items[Pick(int(N))];
  }
  QString PickOf(const QStringList& items) { return items.isEmpty() ? QString() : items[Pick(int(items.size()))]; }

  void Log(const QString& line);
  // Keeps the first finding; the main loop ends the run at its next check
  // (a finding seen inside the window's own code must not throw through it).
  void Report(const QString& what) {
    if (m_finding.isEmpty()) m_finding = what;
  }
  void ThrowIfFound() const {
    if (!m_finding.isEmpty()) throw Finding(m_finding.toStdString());
  }

  // --- The world ----------------------------------------------------------------
  void SetUpWorld();
  void MakePages();
  void Start(bool withFile);
  void Restart(const char* why, bool crash);
  QString Months() const { return m_root + "/months"; }
  QStringList MonthFiles() const;

  // --- Events -------------------------------------------------------------------
  void Step();
  void TypeText();
  void PressKey();
  void ClickCell(bool twice);
  void TriggerCommand();
  void TriggerMenuItem();
  void InterruptImport();
  void CloseOtherWindows();
  void CloseWindow();
  void Crash();
  QWidget* KeyTarget() const;

  // --- Answers to modal windows --------------------------------------------------
  void Answer();
  void AnswerMessage(QMessageBox& box);
  void AnswerMonth(dialogs::CMonthSelDlg& dialog);
  void AnswerFile(QFileDialog& dialog);
  void AnswerGiustif(dialogs::CGiustifWindow& window);
  void AnswerPreferences(dialogs::CPreferences& window);
  void AnswerFolder(dialogs::CFolderDialog& dialog);
  void AnswerColor(QColorDialog& dialog);
  void AnswerMerge(dialogs::CMergeDlg& dialog);
  void AnswerHistory(dialogs::CHistoryDlg& dialog);
  void AnswerPrint(QPrintDialog& dialog);
  // Runs an answer after the timer's slot has returned: an answer may open
  // another modal window (a refusal, a confirmation), and the timer answers
  // that one only once its slot is free again.
  void Later(QWidget* modal, std::function<void()> act);
  static QWidget* ModalWindow();

  // --- Checks -------------------------------------------------------------------
  // Settles the window: no worker and no modal window; bounded.
  void Settle();
  void CheckSaved();
  void CheckMonthFiles();
  void CheckAlive();

  const Options& m_options;
  MonkeyApplication& m_qapp;
  std::mt19937_64 m_rng;
  QString m_root;
  QFile m_logFile;
  std::deque<QString> m_recent;  // the last lines of the log, for a finding
  std::atomic<long long> m_event{0};
  QString m_finding;

  std::unique_ptr<testing_support::FakeServer> m_server;
  std::unique_ptr<nettest::SmtpPeer> m_smtp;
  std::unique_ptr<PageMaker> m_pageMaker;
  QStringList m_pages;
  QString m_damaged;
  ManualCatcher m_manual;

  std::unique_ptr<desktop::CTempex_ZUNKApp> m_app;
  QTimer m_answerer;
  QSet<QWidget*> m_acting;                 // modal windows whose answer is under way
  QHash<QWidget*, int> m_attempts;         // answers given to a modal window still open
  QHash<QWidget*, QString> m_fileAnswers;  // the path drawn for a file dialog still open
  QPointer<QWidget> m_waitingModal;
  QElapsedTimer m_waitingSince;
  QHash<QString, QByteArray> m_known;  // month files as last seen

  std::atomic<long long> m_heartbeat{0};
  std::atomic<bool> m_done{false};

  struct Counts {
    long long keys = 0, texts = 0, clicks = 0, commands = 0, answers = 0, saves = 0, restarts = 0, crashes = 0,
              imports = 0, interrupts = 0;
  } m_counts;
};

void Monkey::Log(const QString& line) {
  const QByteArray text = (line + '\n').toUtf8();
  if (m_logFile.isOpen()) {
    m_logFile.write(text);
    m_logFile.flush();
  }
  if (m_options.verbose) {
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
  }
  m_recent.push_back(line);
  if (m_recent.size() > 40) m_recent.pop_front();
}

// --- The world ------------------------------------------------------------------------

void Monkey::SetUpWorld() {
  for (const char* folder : {"/months", "/exports", "/install", "/cwd"}) QDir().mkpath(m_root + folder);
  // A month without a save folder is named relative to the working folder.
  QDir::setCurrent(m_root + "/cwd");
  Write(m_root + "/install/tempex_zunk", "#!/bin/sh\n");

  m_server = testing_support::FakeServer::Demo();
  if (m_server->Port() <= 0) throw std::runtime_error("the demo attendance server did not start");
  m_smtp = std::make_unique<nettest::SmtpPeer>(QStringLiteral("accept"));
  if (m_smtp->Port() == 0) throw std::runtime_error(("the SMTP peer did not start: " + m_smtp->Error()).toStdString());

  using platform::StringSetting;
  platform::WriteSetting(StringSetting::PATH, Months());
  platform::WriteSetting(StringSetting::ATTENDANCE_URL, m_server->Url(""));
  platform::WriteSetting(StringSetting::HTML_UpdatePage, m_server->Url("/update/update.htm"));
  platform::WriteSetting(StringSetting::InstallDir, m_root + "/install");
  platform::WriteSetting(StringSetting::SERVER, m_smtp->Address());
  platform::WriteSetting(StringSetting::MAILTO, "boss@example.org");
  platform::WriteSetting(StringSetting::NOME, "Rossi Mario");
  testing_support::FakeKeyring none(false);
  if (StorePassword("rossi2024", "Rossi Mario", none) != PasswordPlace::ProtectedFile)
    throw std::runtime_error("the password could not be stored");

  // The manual opens here rather than in another program.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_manual, "openUrl");
  MakePages();
  // A month file cut short: Open must refuse it in words.
  m_damaged = m_root + "/exports/damaged.tpx";
  model::CTempex month;
  for (int d = 1; d <= 31; ++d) month.Add(model::CDay(2024, 1, d));
  if (model::SaveMonthFile(m_damaged, month) != model::MonthFileResult::Ok || !QFile::resize(m_damaged, 40))
    throw std::runtime_error("no damaged month file");
}

void Monkey::MakePages() {
  m_pageMaker = std::make_unique<PageMaker>();
  const struct {
    const char* name;
    const char* fixture;
    QStringList options;
  } pages[] = {
      {"rossi-02", "rossi-2024-02.json", {}},
      {"rossi-03", "rossi-2024-03.json", {}},
      {"damico-03", "damico-2024-03.json", {}},
      {"rossi-03-varied", "rossi-2024-03.json", {"--vary", "--seed", "5"}},
      {"rossi-02-cut", "rossi-2024-02.json", {"--cut-at", "3000"}},
      {"rossi-03-giust", "rossi-2024-03.json", {"--page", "giust"}},
  };
  for (const auto& p : pages) {
    const QString page = m_pageMaker->FixturePage(p.name, p.fixture, p.options);
    if (page.isEmpty())
      throw std::runtime_error(QStringLiteral("no page %1: %2").arg(p.name, m_pageMaker->LastError()).toStdString());
    m_pages << page;
  }
  const QString news = m_pageMaker->Dir() + "/news.htm";
  Write(news, "<html><head><title>Notizie</title></head><body>Nothing here.</body></html>");
  m_pages << news;
}

QStringList Monkey::MonthFiles() const {
  QStringList files;
  QDirIterator it(Months(), {"*.tpx"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

void Monkey::Start(bool withFile) {
  m_app = std::make_unique<desktop::CTempex_ZUNKApp>();
  app::CTempex_ZUNKDoc& doc = m_app->Document();
  // A save announces itself by the recent files: the file is checked right
  // then, against the month the window shows at that moment.
  QObject::connect(&doc, &app::CTempex_ZUNKDoc::recentFilesChanged, &doc, [this] { CheckSaved(); });
  const QStringList files = MonthFiles();
  QStringList args;
  if (withFile && !files.isEmpty()) args << PickOf(files);
  Log(QStringLiteral("  start %1").arg(args.isEmpty() ? QStringLiteral("without a file") : args.front()));
  if (!m_app->InitInstance(args)) {
    // The program would end here (the file was refused); it is started again.
    Log("  the file was refused; start without one");
    m_app.reset();
    m_app = std::make_unique<desktop::CTempex_ZUNKApp>();
    QObject::connect(&m_app->Document(), &app::CTempex_ZUNKDoc::recentFilesChanged, &m_app->Document(),
                     [this] { CheckSaved(); });
    if (!m_app->InitInstance({})) Report("the program does not start without a file");
  }
  m_app->Frame().activateWindow();
  if (!QTest::qWaitForWindowActive(&m_app->Frame(), 2000)) Log("  the window is not active");
}

void Monkey::Restart(const char* why, bool crash) {
  Log(QStringLiteral("  restart (%1)").arg(why));
  if (crash && m_app) {
    // What the autosave timer would have written by now.
    m_app->Document().WriteRecoveryCopy();
  }
  // The program's end asks a running update to stop and gives it a moment
  // (on aboutToQuit); a run that goes on in this process waits for it too.
  QList<QPointer<CProgressDlg>> updates;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* update = qobject_cast<CProgressDlg*>(w)) {
      update->OnAbort();
      updates << update;
    }
  }
  QElapsedTimer clock;
  clock.start();
  const auto running = [&] {
    for (const auto& u : updates)
      if (u && u->isVisible()) return true;
    return false;
  };
  while (running() && clock.elapsed() < 20000) QTest::qWait(5);
  if (running()) Report("a Web Update did not stop when asked");
  m_app.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ++m_counts.restarts;
  Start(Chance(50));
}

// --- Events ---------------------------------------------------------------------------

QWidget* Monkey::KeyTarget() const {
  // Keys go where the focus is, in the active window; the window's shortcuts
  // answer only while it is active (a window closed may have left none).
  if (QApplication::activeWindow() == nullptr) {
    m_app->Frame().activateWindow();
    if (!QTest::qWaitForWindowActive(&m_app->Frame(), 2000)) return &m_app->View();
  }
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return &m_app->View();
}

void Monkey::TypeText() {
  QWidget* target = KeyTarget();
  const QString text = QString::fromUtf8(PickOf(kTexts));
  Log(QStringLiteral("type \"%1\" into %2").arg(text, target->metaObject()->className()));
  ++m_counts.texts;
  QTest::keyClicks(target, text);
}

void Monkey::PressKey() {
  int total = 0;
  for (const Key& k : kKeys) total += k.weight;
  int at = Pick(total);
  const Key* key = &kKeys[0];
  for (const Key& k : kKeys) {
    if (at < k.weight) {
      key = &k;
      break;
    }
    at -= k.weight;
  }
  QWidget* target = KeyTarget();
  Log(QStringLiteral("key %1 to %2").arg(key->name, target->metaObject()->className()));
  ++m_counts.keys;
  QTest::keyClick(target, key->key, key->modifiers);
}

void Monkey::ClickCell(bool twice) {
  desktop::CMonthView& view = m_app->View();
  const int row = Pick(view.RowCount());
  const int column = Pick(view.ColumnCount());
  QRect rect = view.GetCellRect(grid::CGrid::kMainLevel, row, column);
  if (!rect.isEmpty() && !view.viewport()->rect().contains(rect.center())) {
    // Out of view: the wheel brings it nearer, as a user would turn it.
    const int notches =
        rect.center().y() > view.viewport()->height() || rect.center().x() > view.viewport()->width() ? -3 : 3;
    const QPoint at = view.viewport()->rect().center();
    const bool across = rect.center().y() >= 0 && rect.center().y() < view.viewport()->height();
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(),
                      across ? QPoint(notches * 120, 0) : QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    rect = view.GetCellRect(grid::CGrid::kMainLevel, row, column);
  }
  if (rect.isEmpty() || !view.viewport()->rect().contains(rect.center())) {
    Log(QStringLiteral("click on cell %1,%2: not in view").arg(row).arg(column));
    return;
  }
  Log(QStringLiteral("%1 on cell %2,%3").arg(twice ? "double-click" : "click").arg(row).arg(column));
  ++m_counts.clicks;
  if (twice)
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  else
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void Monkey::TriggerCommand() {
  QList<QAction*> enabled;
  for (int id : kCommonCommands)
    if (QAction* a = m_app->Frame().Command(id); a && a->isEnabled()) enabled << a;
  if (enabled.isEmpty()) return;
  QAction* action = enabled[Pick(int(enabled.size()))];
  Log(QStringLiteral("command %1").arg(action->text()));
  ++m_counts.commands;
  if (action == m_app->Frame().Command(desktop::ID_IMPORT_HTML) ||
      action == m_app->Frame().Command(desktop::ID_IMPORT_WEB))
    ++m_counts.imports;
  action->trigger();
}

void Monkey::TriggerMenuItem() {
  QList<QAction*> items;
  std::function<void(QMenu*)> collect = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->menu() != nullptr)
        collect(a->menu());
      else if (!a->isSeparator() && a->isEnabled() && a->isVisible())
        items << a;
    }
  };
  for (QAction* top : m_app->Frame().menuBar()->actions())
    if (top->menu() != nullptr) collect(top->menu());
  if (items.isEmpty()) return;
  QAction* action = items[Pick(int(items.size()))];
  Log(QStringLiteral("menu %1").arg(action->text()));
  ++m_counts.commands;
  action->trigger();
}

// An import stopped after a random number of turns of the event loop: by
// Escape, by the status bar's Cancel, or by closing the window.
void Monkey::InterruptImport() {
  QAction* import = m_app->Frame().Command(Chance(50) ? desktop::ID_IMPORT_WEB : desktop::ID_IMPORT_HTML);
  if (!import->isEnabled()) return;
  const int turns = Pick(60);
  const int how = Pick(3);
  Log(QStringLiteral("command %1, then after %2 turns %3")
          .arg(import->text())
          .arg(turns)
          .arg(how == 0   ? "Escape"
               : how == 1 ? "Cancel"
                          : "close the window"));
  ++m_counts.imports;
  ++m_counts.interrupts;
  import->trigger();
  for (int i = 0; i < turns && m_app->Document().IsWorkerRunning(); ++i) QTest::qWait(5);
  if (ModalWindow() != nullptr) return;  // a question is open: the answer decides
  if (how == 0) {
    QTest::keyClick(&m_app->Frame(), Qt::Key_Escape);
  } else if (how == 1) {
    m_app->Frame().Command(desktop::ID_CANCEL_WORK)->trigger();
  } else {
    CloseWindow();
  }
}

void Monkey::CloseOtherWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &m_app->Frame() || !w->isVisible() || w->isModal()) continue;
    if (qobject_cast<QMenu*>(w) != nullptr) continue;
    Log(QStringLiteral("close %1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle()));
    w->close();
  }
}

void Monkey::CloseWindow() {
  Log("close the window");
  m_app->Frame().close();
}

void Monkey::Crash() {
  Log("crash (the program ends without closing)");
  ++m_counts.crashes;
  Restart("after a crash", true);
}

void Monkey::Step() {
  const int roll = Pick(1000);
  if (roll < 300) {
    TypeText();
  } else if (roll < 600) {
    PressKey();
  } else if (roll < 720) {
    ClickCell(false);
  } else if (roll < 780) {
    ClickCell(true);
  } else if (roll < 900) {
    TriggerCommand();
  } else if (roll < 960) {
    TriggerMenuItem();
  } else if (roll < 975) {
    InterruptImport();
  } else if (roll < 985) {
    CloseOtherWindows();
  } else if (roll < 995) {
    CloseWindow();
  } else {
    Crash();
  }
}

// --- Answers -------------------------------------------------------------------------

QWidget* Monkey::ModalWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // A window just shown may not head the modal stack yet.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal()) return w;
  return nullptr;
}

void Monkey::Later(QWidget* modal, std::function<void()> act) {
  m_acting.insert(modal);
  QTimer::singleShot(0, modal, [this, raw = modal, act = std::move(act)] {
    act();
    m_acting.remove(raw);
  });
  // A window destroyed before its answer ran takes the mark with it.
  QObject::connect(modal, &QObject::destroyed, &m_answerer, [this, raw = modal] {
    m_acting.remove(raw);
    m_attempts.remove(raw);
    m_fileAnswers.remove(raw);
  });
}

void Monkey::Answer() {
  m_heartbeat.fetch_add(1);
  QWidget* modal = ModalWindow();
  if (modal != m_waitingModal) {
    m_waitingModal = modal;
    m_waitingSince.start();
  }
  // A popup (a drop-down's list, a menu) holds the keys until it closes:
  // Enter takes what it points at, Escape leaves it.
  if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && !m_acting.contains(popup)) {
    const bool take = Chance(50);
    Log(QStringLiteral("  answer the popup %1: %2").arg(popup->metaObject()->className(), take ? "Enter" : "Escape"));
    Later(popup, [popup, take] { QTest::keyClick(popup, take ? Qt::Key_Return : Qt::Key_Escape); });
    return;
  }
  if (modal == nullptr || m_acting.contains(modal)) return;
  ++m_counts.answers;
  ++m_attempts[modal];
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    AnswerMessage(*box);
  } else if (auto* month = qobject_cast<dialogs::CMonthSelDlg*>(modal)) {
    AnswerMonth(*month);
  } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    AnswerFile(*files);
  } else if (auto* giustif = qobject_cast<dialogs::CGiustifWindow*>(modal)) {
    AnswerGiustif(*giustif);
  } else if (auto* prefs = qobject_cast<dialogs::CPreferences*>(modal)) {
    AnswerPreferences(*prefs);
  } else if (auto* folder = qobject_cast<dialogs::CFolderDialog*>(modal)) {
    AnswerFolder(*folder);
  } else if (auto* colour = qobject_cast<QColorDialog*>(modal)) {
    AnswerColor(*colour);
  } else if (auto* merge = qobject_cast<dialogs::CMergeDlg*>(modal)) {
    AnswerMerge(*merge);
  } else if (auto* history = qobject_cast<dialogs::CHistoryDlg*>(modal)) {
    AnswerHistory(*history);
  } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
    AnswerPrint(*print);
  } else if (auto* setup = qobject_cast<QPageSetupDialog*>(modal)) {
    const bool ok = Chance(50);
    Log(QStringLiteral("  answer page setup: %1").arg(ok ? "OK" : "Cancel"));
    Later(setup, [setup, ok] { ok ? setup->accept() : setup->reject(); });
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // The preview, About and whatever else: closed as the user closes them.
    Log(QStringLiteral("  close %1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle()));
    Later(dialog, [dialog] { dialog->reject(); });
  } else {
    Log(QStringLiteral("  close %1").arg(modal->metaObject()->className()));
    Later(modal, [modal] { modal->close(); });
  }
}

void Monkey::AnswerMessage(QMessageBox& box) {
  const QString text = box.text();
  if (text.startsWith("The command stopped")) Report("a command threw: " + text);
  const QList<QAbstractButton*> buttons = box.buttons();
  QAbstractButton* button = buttons.isEmpty() ? nullptr : buttons[Pick(int(buttons.size()))];
  Log(QStringLiteral("  answer \"%1\": %2").arg(text.left(120).replace('\n', ' '), button ? button->text() : "close"));
  QPointer<QAbstractButton> b(button);
  QMessageBox* raw = &box;
  Later(raw, [raw, b] {
    if (b)
      b->click();
    else
      raw->close();
  });
}

void Monkey::AnswerMonth(dialogs::CMonthSelDlg& dialog) {
  if (Chance(12)) {
    Log("  answer the month: Cancel");
    Later(&dialog, [d = &dialog] { d->reject(); });
    return;
  }
  // The demo server knows February and March 2024; the others are blank months
  // or the server's refusal.
  QDate date;
  if (Chance(50))
    date = QDate(2024, 2 + Pick(2), 1 + Pick(28));
  else
    date = QDate(2022 + Pick(4), 1 + Pick(12), 1 + Pick(28));
  Log(QStringLiteral("  answer the month: %1").arg(date.toString(Qt::ISODate)));
  Later(&dialog, [d = &dialog, date] {
    d->Calendar()->setSelectedDate(date);
    static_cast<QDialog*>(d)->accept();
  });
}

void Monkey::AnswerFile(QFileDialog& dialog) {
  // The dialog reads its folders in the background and refuses a file it has
  // not seen yet: the answer drawn once is given again until it takes.
  if (const auto drawn = m_fileAnswers.constFind(&dialog); drawn != m_fileAnswers.constEnd()) {
    const QString path = m_attempts.value(&dialog) > 400 ? QString() : *drawn;
    if (path.isEmpty()) Log(QStringLiteral("  answer \"%1\": Cancel after all").arg(dialog.windowTitle()));
    Later(&dialog, [d = &dialog, path] {
      if (path.isEmpty()) {
        d->reject();
      } else {
        desktop_test::ChooseFile(*d, path);
      }
    });
    return;
  }
  const bool months = dialog.nameFilters().join(' ').contains("tpx");
  const bool open = dialog.acceptMode() == QFileDialog::AcceptOpen;
  QString path;
  if (Chance(12)) {
    path.clear();
  } else if (open && months) {
    const int roll = Pick(20);
    if (roll == 0)
      path = PickOf(m_pages);  // not a month file
    else if (roll == 1 && QFileInfo::exists(m_damaged))
      path = m_damaged;
    else
      path = PickOf(MonthFiles());
  } else if (open) {
    path = PickOf(m_pages);
  } else if (months) {
    const int roll = Pick(10);
    if (roll < 4 && !MonthFiles().isEmpty())
      path = PickOf(MonthFiles());
    else if (roll == 4)
      path = Months() + "/missing/folder.tpx";  // the save fails and says why
    else
      path = QStringLiteral("%1/saved_%2.tpx").arg(Months()).arg(Pick(4));
  } else {
    const QString suffix = dialog.defaultSuffix().isEmpty() ? QStringLiteral("out") : dialog.defaultSuffix();
    path = QStringLiteral("%1/exports/export_%2.%3").arg(m_root).arg(Pick(3)).arg(suffix);
  }
  Log(QStringLiteral("  answer \"%1\": %2").arg(dialog.windowTitle(), path.isEmpty() ? "Cancel" : path));
  m_fileAnswers.insert(&dialog, path);
  Later(&dialog, [d = &dialog, path] {
    if (path.isEmpty()) {
      d->reject();
    } else {
      // The dialog's own accept: it may ask before it replaces a file.
      desktop_test::ChooseFile(*d, path);
    }
  });
}

void Monkey::AnswerGiustif(dialogs::CGiustifWindow& window) {
  QStringList done;
  const bool giveUp = m_attempts.value(&window) > 3;
  if (!giveUp) {
    if (auto* kind = window.findChild<QComboBox*>("kind"); kind && kind->isEnabled() && kind->count() && Chance(60)) {
      const int index = Pick(kind->count());
      kind->setCurrentIndex(index);
      done << QStringLiteral("kind %1").arg(index);
    }
    const char* const times[] = {"", "1:00", "0:30", "4:00", "8.30", "12:00", "13:30", "25:00", "abc", "2"};
    for (int i = 0; i < 4; ++i) {
      auto* field = window.findChild<QLineEdit*>(QStringLiteral("time%1").arg(i));
      if (field && field->isEnabled() && field->isVisible() && Chance(40)) {
        field->setText(QString::fromLatin1(PickOf(times)));
        done << QStringLiteral("time%1 \"%2\"").arg(i).arg(field->text());
      }
    }
    if (auto* reason = window.findChild<QLineEdit*>("reason"); reason && reason->isEnabled() && Chance(30)) {
      const char* const reasons[] = {"", "visita medica", "Timbratura mancante", "x"};
      reason->setText(Chance(10) ? QString(300, QLatin1Char('r')) : QString::fromLatin1(PickOf(reasons)));
      done << QStringLiteral("reason of %1").arg(reason->text().size());
    }
    for (const char* name : {"giustif", "pranzo", "codice30First", "codice30Second"}) {
      auto* box = window.findChild<QCheckBox*>(name);
      if (box && box->isEnabled() && box->isVisible() && Chance(20)) {
        box->toggle();
        done << QString::fromLatin1(name);
      }
    }
  }
  const int roll = giveUp ? 70 : Pick(100);
  const char* button = roll < 55 ? "ok" : roll < 80 ? "ignora" : roll < 95 ? "termina" : nullptr;
  Log(QStringLiteral("  answer the justification window: %1, %2").arg(done.join(", "), button ? button : "close box"));
  Later(&window, [w = &window, button] {
    if (button == nullptr) {
      w->close();
    } else if (auto* b = w->findChild<QPushButton*>(button)) {
      b->click();
    }
  });
}

void Monkey::AnswerPreferences(dialogs::CPreferences& window) {
  QStringList done;
  const bool giveUp = m_attempts.value(&window) > 2;
  if (!giveUp) {
    const auto set = [&](const char* name, const QStringList& values) {
      if (auto* field = window.findChild<QLineEdit*>(name); field && Chance(30)) {
        field->setText(PickOf(values));
        done << QStringLiteral("%1 \"%2\"").arg(name, field->text());
      }
    };
    set("nome", {"Rossi Mario", "D'Amico Giulia", "Bianchi Anna"});
    set("password", {"rossi2024", "giulia.24", "wrong"});
    set("mailTo", {"boss@example.org", "chief@example.org", "", "nodomain"});
    set("path", {Months(), Months(), "", m_root + "/nowhere"});
    // The servers stay on this machine: the attendance server is only ever
    // given back its own address, or a wrong one on loopback.
    set("attendanceUrl", {m_server->Url(""), "http://127.0.0.1:9", "ftp://127.0.0.1"});
  }
  const bool ok = !giveUp && Chance(70);
  Log(QStringLiteral("  answer Preferences: %1, %2").arg(done.join(", "), ok ? "OK" : "Cancel"));
  Later(&window, [w = &window, ok] {
    if (auto* b = w->findChild<QPushButton*>(ok ? "ok" : "cancel")) b->click();
  });
}

void Monkey::AnswerFolder(dialogs::CFolderDialog& dialog) {
  const bool ok = Chance(40);
  Log(QStringLiteral("  answer the folder \"%1\": %2").arg(dialog.windowTitle(), ok ? "install folder" : "Cancel"));
  Later(&dialog, [d = &dialog, ok, folder = m_root + "/install"] {
    if (ok) {
      d->SelectFolder(folder);
      if (d->OkButton()->isEnabled()) {
        d->OkButton()->click();
        return;
      }
    }
    d->reject();
  });
}

// A side drawn for each conflict, then Merge, or now and then Cancel.
void Monkey::AnswerMerge(dialogs::CMergeDlg& dialog) {
  const int conflicts = static_cast<int>(dialog.Choices().size());
  QList<int> sides;
  for (int i = 0; i < conflicts; ++i) sides << Pick(2);
  const bool ok = Chance(75);
  Log(QStringLiteral("  answer the merge's %1 conflicts: %2").arg(conflicts).arg(ok ? "Merge" : "Cancel"));
  Later(&dialog, [d = &dialog, sides, ok] {
    if (!ok) {
      d->reject();
      return;
    }
    for (int i = 0; i < sides.size(); ++i) d->Choice(i)->setCurrentIndex(sides[i]);
    d->accept();
  });
}

// A version drawn and restored, or Close.
void Monkey::AnswerHistory(dialogs::CHistoryDlg& dialog) {
  const int versions = dialog.Table()->model()->rowCount();
  const int row = versions > 0 && Chance(70) ? Pick(versions) : -1;
  Log(QStringLiteral("  answer the history: %1")
          .arg(row < 0 ? QStringLiteral("Close") : QStringLiteral("restore row %1").arg(row)));
  Later(&dialog, [d = &dialog, row] {
    if (row < 0) {
      d->reject();
      return;
    }
    d->Table()->selectRow(row);
    d->RestoreButton()->click();
  });
}

void Monkey::AnswerColor(QColorDialog& dialog) {
  const QColor colour = QColor::fromRgb(Pick(256), Pick(256), Pick(256));
  const bool ok = Chance(60);
  Log(QStringLiteral("  answer the colour: %1").arg(ok ? colour.name() : "Cancel"));
  Later(&dialog, [d = &dialog, colour, ok] {
    if (ok) {
      d->setCurrentColor(colour);
      d->accept();
    } else {
      d->reject();
    }
  });
}

void Monkey::AnswerPrint(QPrintDialog& dialog) {
  const bool ok = Chance(30);
  Log(QStringLiteral("  answer Print: %1").arg(ok ? "to a PDF file" : "Cancel"));
  Later(&dialog, [d = &dialog, ok, pdf = m_root + "/exports/printed.pdf"] {
    if (ok) {
      d->printer()->setOutputFormat(QPrinter::PdfFormat);
      d->printer()->setOutputFileName(pdf);
      d->accept();
    } else {
      d->reject();
    }
  });
}

// --- Checks ----------------------------------------------------------------------------

void Monkey::Settle() {
  QElapsedTimer clock;
  clock.start();
  constexpr int kModalLimitMs = 20000;
  constexpr int kSettleLimitMs = 45000;
  while (m_finding.isEmpty()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* modal = ModalWindow();
    const bool working = m_app && m_app->Document().IsWorkerRunning();
    if (modal == nullptr && !working) break;
    if (modal != nullptr && modal == m_waitingModal && m_waitingSince.elapsed() > kModalLimitMs) {
      Report(QStringLiteral("the modal window %1 \"%2\" stayed unanswered for %3 s")
                 .arg(modal->metaObject()->className(), modal->windowTitle())
                 .arg(kModalLimitMs / 1000));
      return;
    }
    if (clock.elapsed() > kSettleLimitMs) {
      Report("the window did not settle (an import that never ends?)");
      return;
    }
    QTest::qWait(2);
  }
}

// A save just happened (or a file was opened): the file must read back, hold
// the month the document holds, and the window must show that month.
void Monkey::CheckSaved() {
  const QStringList recent = app::RecentFiles();
  if (recent.isEmpty() || !m_app) return;
  const QString path = recent.front();
  const QByteArray bytes = Bytes(path);
  if (m_known.contains(path) && m_known.value(path) == bytes) return;  // opened, or saved unchanged
  m_known.insert(path, bytes);
  ++m_counts.saves;
  Log(QStringLiteral("  check the saved %1").arg(path));
  model::CTempex loaded;
  platform::QuietUi quiet;
  QString error;
  if (model::LoadMonthFile(path, loaded, quiet, &error) != model::MonthFileResult::Ok) {
    Report(QStringLiteral("the saved %1 does not read back: %2").arg(path, error));
    return;
  }
  const app::CTempex_ZUNKDoc& doc = m_app->Document();
  const QString copy = m_root + "/exports/check.tpx";
  if (model::SaveMonthFile(copy, doc.Month(), &error) != model::MonthFileResult::Ok) {
    Report("the open month cannot be written for comparison: " + error);
    return;
  }
  if (Bytes(copy) != bytes) {
    Report(QStringLiteral("the saved %1 is not the month the document holds").arg(path));
    return;
  }
  // What the window shows: every cell a refill writes but the typed stamp
  // and trip cells (which keep what was typed, in its place), the cell being
  // edited and a cell refused in red.
  const desktop::CMonthView& view = m_app->View();
  const app::MonthSheet sheet(doc.Month(), app::HINT_KEEP_TYPED);
  const QColor red = QColor::fromRgb(QRgb(app::SHEET_RED));
  for (int r = 0; r < app::sheet::ROWS && r < view.RowCount(); ++r) {
    for (int c = 0; c < app::sheet::COLS && c < view.ColumnCount(); ++c) {
      const app::SheetCell& cell = sheet.At(r, c);
      if (!cell.written) continue;
      if (view.IsEditing() && r == view.CurrentRow() && c == view.CurrentColumn()) continue;
      if (view.GetCellBrushColor(grid::CGrid::kMainLevel, r, c, grid::CGrid::kStateNormal) == red) continue;
      if (view.GetCellText(r, c) != cell.text) {
        Report(QStringLiteral("the window showed \"%1\" in cell %2,%3 when %4 was saved with \"%5\"")
                   .arg(view.GetCellText(r, c))
                   .arg(r)
                   .arg(c)
                   .arg(path, cell.text));
        return;
      }
    }
  }
}

// Whatever wrote a month file, it reads back.
void Monkey::CheckMonthFiles() {
  for (const QString& path : MonthFiles()) {
    const QByteArray bytes = Bytes(path);
    if (m_known.contains(path) && m_known.value(path) == bytes) continue;
    m_known.insert(path, bytes);
    model::CTempex loaded;
    platform::QuietUi quiet;
    QString error;
    if (model::LoadMonthFile(path, loaded, quiet, &error) != model::MonthFileResult::Ok)
      Report(QStringLiteral("the month file %1 does not read back: %2").arg(path, error));
  }
}

void Monkey::CheckAlive() {
  if (!m_app) return;
  // A window that closed has ended the program: it starts again.
  if (!m_app->Frame().isVisible()) {
    Restart("the window closed", false);
    return;
  }
  const app::CTempex_ZUNKDoc& doc = m_app->Document();
  if (!doc.IsWorkerRunning() && doc.Month().GetSize() > 0 && doc.Month().GetYear() < 1900)
    Report(QStringLiteral("the month shown has the year %1").arg(doc.Month().GetYear()));
}

int Monkey::Run() {
  if (!m_options.log.isEmpty()) {
    m_logFile.setFileName(m_options.log);
    if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
      std::fprintf(stderr, "tempex_monkey: cannot write the log %s\n", qPrintable(m_options.log));
      return 2;
    }
  }
  m_qapp.onEscape = [this](const QString& what) { Report(what); };
  m_qapp.setQuitOnLastWindowClosed(false);

  // The event loop must keep turning: a window that stops answering is a
  // finding even when no check runs any more.
  // The event loop must keep turning and the steps must go on: a window that
  // stops answering, or a step that never returns, is a finding even when no
  // check runs any more. It ends the run from here, the demo server first.
  std::thread watchdog([this] {
    long long seenBeat = -1, seenEvent = -1;
    auto beatSince = std::chrono::steady_clock::now(), eventSince = beatSince;
    while (!m_done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto now = std::chrono::steady_clock::now();
      if (const long long beat = m_heartbeat.load(); beat != seenBeat) seenBeat = beat, beatSince = now;
      if (const long long event = m_event.load(); event != seenEvent) seenEvent = event, eventSince = now;
      const auto limit = std::chrono::seconds(m_options.stallSeconds);
      const char* what = now - beatSince > limit    ? "the window did not answer"
                         : now - eventSince > limit ? "the step did not end"
                                                    : nullptr;
      if (what != nullptr) {
        std::fprintf(stderr,
                     "tempex_monkey: FINDING at event %lld (seed %llu): %s for %d s; the events are in the log\n",
                     m_event.load(), static_cast<unsigned long long>(m_options.seed), what, m_options.stallSeconds);
        std::fflush(stderr);
        ::_exit(1);
      }
    }
  });

  QElapsedTimer clock;
  clock.start();
  int rc = 0;
  try {
    SetUpWorld();
    QObject::connect(&m_answerer, &QTimer::timeout, &m_answerer, [this] { Answer(); });
    m_answerer.start(5);
    Log(QStringLiteral("seed %1").arg(m_options.seed));
    m_heartbeat.fetch_add(1);
    Start(false);
    Settle();
    ThrowIfFound();
    CheckMonthFiles();
    const auto timeUp = [&] { return m_options.minutes > 0 && clock.elapsed() > qint64(m_options.minutes * 60000); };
    while ((m_options.events < 0 || m_event < m_options.events) && !timeUp()) {
      Log(QStringLiteral("#%1").arg(++m_event));
      Step();
      Settle();
      ThrowIfFound();
      CheckAlive();
      Settle();
      CheckMonthFiles();
      ThrowIfFound();
    }
  } catch (const Finding& f) {
    std::fprintf(stderr, "tempex_monkey: FINDING at event %lld (seed %llu): %s\nThe last events:\n", m_event.load(),
                 static_cast<unsigned long long>(m_options.seed), f.what());
    for (const QString& line : m_recent) std::fprintf(stderr, "  %s\n", qPrintable(line));
    std::fprintf(stderr, "Replay: tempex_monkey --seed %llu --events %lld --verbose\n",
                 static_cast<unsigned long long>(m_options.seed), m_event.load());
    rc = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tempex_monkey: %s\n", e.what());
    rc = 2;
  }
  m_answerer.stop();
  // The end of the run is no crash: the program goes without its questions.
  m_app.reset();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  m_done.store(true);
  watchdog.join();
  const auto& c = m_counts;
  std::printf(
      "tempex_monkey: seed %llu, %lld events in %.1f s: %lld texts, %lld keys, %lld clicks, %lld commands "
      "(%lld imports, %lld interrupted), %lld answers, %lld saves checked, %lld restarts (%lld after a crash), "
      "manual opened %d times\n",
      static_cast<unsigned long long>(m_options.seed), m_event.load(), clock.elapsed() / 1000.0, c.texts, c.keys,
      c.clicks, c.commands, c.imports, c.interrupts, c.answers, c.saves, c.restarts, c.crashes, m_manual.opened);
  return rc;
}

// A fresh HOME and XDG tree for the whole run, made before Qt reads them.
void PointHome(const QString& root) {
  const auto set = [&](const char* name, const QString& sub) {
    QDir().mkpath(root + sub);
    ::setenv(name, (root + sub).toLocal8Bit().constData(), 1);
  };
  set("HOME", "/home");
  set("XDG_CONFIG_HOME", "/config");
  set("XDG_DATA_HOME", "/data");
  set("XDG_STATE_HOME", "/state");
  set("XDG_CACHE_HOME", "/cache");
  set("XDG_RUNTIME_DIR", "/runtime");
  QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  set("TMPDIR", "/tmp");
  // No desktop keyring: the password lives in the protected file.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The offscreen platform's complaints about window hints say nothing of the
// program; everything else Qt says goes to the standard error.
void Messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  for (const char* noise : {"propagateSizeHints", "grabbing the keyboard", "does not support raise"})
    if (text.contains(QLatin1String(noise))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  if (type == QtFatalMsg) std::abort();
}

int RunMonkey(int argc, char** argv, const Options& options) {
  // A peer that ends early must not end the run by a broken pipe.
  ::signal(SIGPIPE, SIG_IGN);
  QTemporaryDir root(QDir::tempPath() + "/tempex_monkey-XXXXXX");
  if (!root.isValid()) {
    std::fputs("tempex_monkey: no temporary folder\n", stderr);
    return 2;
  }
  PointHome(root.path());
  qInstallMessageHandler(Messages);
  MonkeyApplication qapp(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("ZUNK"));
  QCoreApplication::setApplicationName(QStringLiteral("Tempex_ZUNK"));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.path() + "/config");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path() + "/config");
  // The window's print and year modules, where the build puts them.
  QCoreApplication::addLibraryPath(QStringLiteral(TEMPEX_BINARY_DIR "/src/desktop"));
  Monkey monkey(options, qapp, root.path());
  return monkey.Run();
}

// The last lines of the log, for a run that crashed.
void PrintLogTail(const QString& path, int lines) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> all = f.readAll().split('\n');
  for (qsizetype i = std::max<qsizetype>(0, all.size() - lines); i < all.size(); ++i)
    std::fprintf(stderr, "  %s\n", all[i].constData());
}

}  // namespace

// The run goes on in a child process with a process group of its own: a crash
// of the window is told with the last events of the log, and the peers the run
// started end with it, whatever ended it.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    }
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage();
    return 2;
  }
  const bool ownLog = options.log.isEmpty();
  if (ownLog) options.log = QStringLiteral("%1/tempex_monkey-%2.log").arg(QDir::tempPath()).arg(::getpid());
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("tempex_monkey: fork");
    return 2;
  }
  if (child == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return RunMonkey(argc, argv, options);
  }
  ::setpgid(child, child);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::kill(-child, SIGKILL);  // what the run left behind
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr,
                 "tempex_monkey: FINDING (seed %llu): the program crashed with signal %d (%s). The last events:\n",
                 static_cast<unsigned long long>(options.seed), WTERMSIG(status), strsignal(WTERMSIG(status)));
    PrintLogTail(options.log, 30);
    std::fprintf(stderr, "The whole log: %s\n", qPrintable(options.log));
    return 1;
  }
  if (ownLog) QFile::remove(options.log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

#include "monkey.moc"
