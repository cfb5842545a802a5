#include "app/document.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <climits>
#include <exception>

#include "app/monthcheck.h"
#include "app/monthimport.h"
#include "app/monthsheet.h"
#include "app/password.h"
#include "app/recentfiles.h"
#include "app/webfetch.h"
#include "import/htmlreader.h"
#include "import/webpage.h"
#include "model/calendar.h"
#include "model/monthfile.h"
#include "model/reviewhost.h"
#include "net/httpclient.h"
#include "net/mailsender.h"
#include "pattern/match.h"
#include "platform/exceptions.h"
#include "platform/keyring.h"
#include "platform/leadinginteger.h"
#include "platform/path.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace app {
namespace {

using model::CDay;
using model::CHour;

constexpr const char16_t* kFlexPattern = uR"(^[ \t]*([0-9]+[.:,;][0-9]+|\*[ \t]*\c[0-9]+[.:,;][0-9]+\c)[ \t]*$)";
constexpr const char16_t* kTripLunchPattern = uR"(^[ \t]*([0-9]+[.:,;][0-9]+|T[ \t]*\c[0-9]+[.:,;][0-9]+\c)[ \t]*$)";

// The absence a blank day asks to justify: 4:00 Monday-Thursday, 2:00 on
// Friday (the office closes at 14:00), none at the weekend.
CHour BlankDayAbsence(const CDay& day) {
  const int weekday = model::GetWeekdayNumber(day);
  if (weekday >= 2 && weekday <= 5) return CHour(240);
  if (weekday == 6) return CHour(120);
  return CHour();
}

CDay BlankDay(int year, int month, int dayOfMonth) {
  CDay day(year, month, dayOfMonth);
  day.m_srvAssenze = BlankDayAbsence(day);
  return day;
}

// The year as the C library's atoi reads it, but a number whose magnitude is
// past int's range is nullopt instead of undefined.
std::optional<int> ReadYear(const QString& text) {
  const std::int64_t value = platform::LeadingInteger(text);
  if (value < -INT_MAX || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// A SERVER of the settings with no port of its own gets the mail port 25.
QString MailServerAddress(const QString& server) {
  static const QRegularExpression kHasPort(QStringLiteral(R"(^(\[[^\]]*\]|[^:\[\]]*):[0-9]+$)"));
  return kHasPort.match(server).hasMatch() ? server : server + QStringLiteral(":25");
}

QByteArray LowBytes(const QString& text) {
  QByteArray bytes(text.size(), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = char(text[i].unicode() & 0xff);
  return bytes;
}

class WipeOnExit {
 public:
  explicit WipeOnExit(QString& text) : m_text(text) {}
  ~WipeOnExit() { platform::WipeString(m_text); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  QString& m_text;
};

QString GiustDaysText(std::int32_t days) { return days ? QStringLiteral("%1gg").arg(days) : QString(); }

// Hours and days of one kind of absence in one cell: "04:00\n1gg", "04:00", "2gg".
QString HoursAndDaysText(CHour hours, std::int32_t days) {
  if (hours.IsSet() && days) return hours.Format() + QStringLiteral("\n%1gg").arg(days);
  if (hours.IsSet()) return hours.Format();
  return GiustDaysText(days);
}

QString XOrTime(CHour t) { return t.IsSet() ? t.Format() : QStringLiteral("X"); }

QString DayOfMonthText(const CDay& day) {
  model::LocalDate date;
  return model::GetLocalDate(day.m_date, date) ? QString::number(date.day) : QString();
}

}  // namespace

// The user-interface service as the worker uses it: once a stop is asked the
// user is asked nothing more, so a window that waits for the worker to end can
// never wait on a question the worker put to it.
class CTempex_ZUNKDoc::WorkerUi final : public platform::UserInterface {
 public:
  WorkerUi(platform::UserInterface& ui, const platform::ManualResetEvent& stop) : m_ui(ui), m_stop(stop) {}

 protected:
  int ShowMessageBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons) override {
    if (!m_stop.IsSet()) return m_ui.MessageBox(text, icon, buttons);
    switch (buttons) {
      case platform::MsgButtons::Ok: return platform::IDOK;
      case platform::MsgButtons::YesNo: return platform::IDNO;
      default: return platform::IDCANCEL;
    }
  }
  std::optional<QDate> ShowMonthQuestion(const QDate& proposed) override {
    return m_stop.IsSet() ? std::nullopt : m_ui.AskMonth(proposed);
  }
  QString ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter, const QString& suffix,
                           const QString& initial) override {
    if (m_stop.IsSet()) return {};
    return kind == FileQuestion::Open ? m_ui.AskOpenFileName(title, filter, suffix, initial)
                                      : m_ui.AskSaveFileName(title, filter, suffix, initial);
  }
  QString ShowFolderQuestion(const QString& title, const QString& initial, const QString& required) override {
    return m_stop.IsSet() ? QString() : m_ui.AskFolder(title, initial, required);
  }
  void ShowProgress(std::int64_t done, std::int64_t total) override {
    if (done < 0)
      m_ui.ProgressEnd();
    else if (!m_stop.IsSet())
      m_ui.Progress(done, total);
  }

 private:
  platform::UserInterface& m_ui;
  const platform::ManualResetEvent& m_stop;
};

class CTempex_ZUNKDoc::WorkerReview final : public model::IReviewHost {
 public:
  WorkerReview(model::IReviewHost& review, const platform::ManualResetEvent& stop) : m_review(review), m_stop(stop) {}
  int RunModal(model::CGiustifDlg& dlg) override { return m_stop.IsSet() ? dlg.OnTermina() : m_review.RunModal(dlg); }

 private:
  model::IReviewHost& m_review;
  const platform::ManualResetEvent& m_stop;
};

CTempex_ZUNKDoc::CTempex_ZUNKDoc(platform::UserInterface& ui, model::IReviewHost& review, QObject* parent)
    : QObject(parent),
      m_ui(ui),
      m_review(review),
      m_workerUi(std::make_unique<WorkerUi>(ui, m_stopEvent)),
      m_workerReview(std::make_unique<WorkerReview>(review, m_stopEvent)),
      m_keyring(platform::DesktopKeyring()) {
  m_month.m_pfnProgress = &CTempex_ZUNKDoc::Progress;
  m_month.m_pProgressData = this;
}

CTempex_ZUNKDoc::~CTempex_ZUNKDoc() { StopWorker(); }

// --- File and flag ------------------------------------------------------------

void CTempex_ZUNKDoc::SetPathName(const QString& path, bool addToMru) {
  m_strPathName = path;
  if (addToMru && m_bKeepRecent) AddRecentFile(path);
  Q_EMIT pathNameChanged(path);
}

QString CTempex_ZUNKDoc::GetTitle() const {
  return m_strPathName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_strPathName).fileName();
}

void CTempex_ZUNKDoc::SetModifiedFlag(bool modified) {
  const bool changed = m_bModified != modified;
  m_bModified = modified;
  if (changed) Q_EMIT modifiedChanged(modified);
}

void CTempex_ZUNKDoc::SetUserThreadRunner(UserThreadRunner runner) { m_runner = std::move(runner); }

void CTempex_ZUNKDoc::OnUserThread(const std::function<void()>& work) {
  if (!m_runner) {
    work();
    return;
  }
  // The user's thread may be the one waiting in StopWorker: a hand-over asked
  // then would wait for it forever. A stopped import has nothing left to show.
  if (m_stopEvent.IsSet()) return;
  m_runner(work);
}

void CTempex_ZUNKDoc::WithMonthOnUserThread(const std::function<void()>& work) {
  OnUserThread([this, &work] {
    m_month = m_import;
    work();
    m_import = m_month;
  });
}

void CTempex_ZUNKDoc::SetKeyring(std::unique_ptr<platform::Keyring> keyring) { m_keyring = std::move(keyring); }

void CTempex_ZUNKDoc::Update(int hint) { Q_EMIT updateAllViews(hint); }

QString CTempex_ZUNKDoc::GetMonthFileName(int year, int month) {
  const QString name = QString::asprintf("%d_%02d.tpx", year, month);
  const QString folder = platform::GetSetting(platform::StringSetting::PATH);
  return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString CTempex_ZUNKDoc::GetMonthFilePath(int year, int month) {
  return model::MonthFileName(platform::GetSetting(platform::StringSetting::PATH), year, month);
}

// --- Document commands ------------------------------------------------------------

bool CTempex_ZUNKDoc::OnNewDocument() {
  SetModifiedFlag(false);
  Q_EMIT monthLayoutReset();
  const QDate today = QDate::currentDate();
  const QDate proposed = QDate(today.year(), today.month(), 1).addMonths(-1);
  const QDate chosen = m_ui.AskMonth(proposed).value_or(proposed);
  NewMonth(chosen.year(), chosen.month());
  return true;
}

void CTempex_ZUNKDoc::NewMonth(int year, int month) {
  const int days = model::DaysInMonth(year, month);
  m_month.Clear();
  SetPathName(GetMonthFileName(year, month));
  for (int d = 1; d <= days; ++d) m_month.Add(BlankDay(year, month, d));
  Update(HINT_ALL);
}

bool CTempex_ZUNKDoc::OnOpenDocument(const QString& path) {
  QString error;
  const model::MonthFileResult result = model::LoadMonthFile(path, m_month, m_ui, &error);
  if (result != model::MonthFileResult::Ok) {
    if (result != model::MonthFileResult::WrongType) m_ui.MessageBox(error, platform::MsgIcon::Error);
    return false;
  }
  // The printed statement reads the counters, which the file does not hold.
  FillCounters(m_month);
  SetPathName(path);
  SetModifiedFlag(false);
  Update(HINT_ALL);
  return true;
}

bool CTempex_ZUNKDoc::OnSaveDocument(const QString& path) {
  QString error;
  if (model::SaveMonthFile(path, m_month, &error) != model::MonthFileResult::Ok) {
    m_ui.MessageBox(error, platform::MsgIcon::Error);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

bool CTempex_ZUNKDoc::DoSaveAs() {
  const QString path =
      m_ui.AskSaveFileName(QStringLiteral("Save As"), QStringLiteral("Tempex file (*.tpx);;All File (*.*)"),
                           QStringLiteral("tpx"), m_strPathName);
  if (path.isEmpty() || !OnSaveDocument(path)) return false;
  SetPathName(path);
  return true;
}

bool CTempex_ZUNKDoc::SaveModified() {
  if (!m_bModified) return true;
  const QString name = m_strPathName.isEmpty() ? GetTitle() : QFileInfo(m_strPathName).fileName();
  const int answer = m_ui.MessageBox(QStringLiteral("Save changes to %1?").arg(name), platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNoCancel);
  if (answer == platform::IDCANCEL) return false;
  if (answer == platform::IDYES) DoSaveAs();
  return true;
}

void CTempex_ZUNKDoc::SetMonth(int month, int year) {
  if (year < 1970) year = 1970;
  const int days = model::DaysInMonth(year, month);
  SetPathName(GetMonthFileName(year, month));
  for (int d = 0; d < days; ++d) {
    const CDay dated(year, month, d + 1);
    if (d < m_month.GetSize()) {
      CDay& day = m_month[d];
      day.m_date = dated.m_date;
      if (day.GetSize() == 0 && !day.m_srvElast.IsSet() && !day.m_srvPresenza.IsSet())
        day.m_srvAssenze = BlankDayAbsence(day);
    } else {
      m_month.Add(BlankDay(year, month, d + 1));
    }
  }
  SetModifiedFlag();
  m_month.SetSize(days);
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
  Update(HINT_ALL);
}

void CTempex_ZUNKDoc::ReplaceMonth(const model::CTempex& month) {
  const platform::LPPROGRESS_ROUTINE progress = m_month.m_pfnProgress;
  void* const progressData = m_month.m_pProgressData;
  m_month = month;
  m_month.m_pfnProgress = progress;
  m_month.m_pProgressData = progressData;
  FillCounters(m_month);
  SetModifiedFlag();
  Update(HINT_ALL);
}

void CTempex_ZUNKDoc::Recompute() {
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
}

void CTempex_ZUNKDoc::EditGiust(int slot, qsizetype d) {
  if (d < 0 || d >= m_month.GetSize() || slot < 0 || slot >= model::GIUST_SLOTS) return;
  CDay& day = m_month[d];
  // On a weekday holiday the third slot belongs to the holiday.
  if (day.m_bHoliday && model::GetWeekdayNumber(day) != 1 && slot == 2 && day.m_giustKind[2] != model::GIUST_FESTIVO)
    return;
  model::CGiustifDlg& dlg = m_month.m_dlgGiust;
  dlg.m_nSlot = slot;
  dlg.m_nKind = day.m_giustKind[slot];
  dlg.m_bEditSlot = 1;
  dlg.LoadFromDay(day);
  if (m_review.RunModal(dlg) != model::CGiustifDlg::RESULT_OK) return;
  dlg.ApplyToDay(day);
  m_month.Compute();
  SetModifiedFlag();
  Update(HINT_ALL);
}

bool CTempex_ZUNKDoc::ReadPreviousBalance(const QString& path, CHour& out) {
  return model::ReadPreviousBalance(path, out, *m_workerUi);
}

void CTempex_ZUNKDoc::OnImportHtml() {
  if (!SaveModified()) return;
  const QString page = m_ui.AskOpenFileName(
      QStringLiteral("Import HTML"), QStringLiteral("Cartellino file (*.htm);;All File (*.*)"), QStringLiteral("htm"));
  if (page.isEmpty()) return;
  m_strHtmlFile = page;
  SetPathName(platform::PathAppend(platform::GetSetting(platform::StringSetting::PATH),
                                   QFileInfo(page).completeBaseName() + QStringLiteral(".tpx")));
  StartWorker(&CTempex_ZUNKDoc::ImportHtmlWorker);
}

void CTempex_ZUNKDoc::OnImportWeb() {
  int answer = platform::IDNO;
  if (m_bModified) {
    const QString name = m_strPathName.isEmpty() ? GetTitle() : QFileInfo(m_strPathName).fileName();
    answer = m_ui.MessageBox(QStringLiteral("Save changes to %1?").arg(name), platform::MsgIcon::Question,
                             platform::MsgButtons::YesNoCancel);
  }
  if (platform::GetSetting(platform::StringSetting::NOME).isEmpty()) {
    m_ui.MessageBox(QStringLiteral("Impostazioni per il login non definite\n"
                                   "selezionare Preferences dal menu Edit per editarle"),
                    platform::MsgIcon::Warning);
    return;
  }
  if (answer == platform::IDCANCEL) return;
  if (answer == platform::IDYES) DoSaveAs();
  OnNewDocument();
  SetPathName(GetMonthFilePath(m_month.GetYear(), m_month.GetMonth()));
  Update(HINT_ALL);
  StartWorker(&CTempex_ZUNKDoc::ImportWebWorker);
}

void CTempex_ZUNKDoc::OnMonthRefresh() {
  Update(HINT_ALL);
  // A page that broke off leaves the month short; the missing days come back
  // blank. A read that failed before its first day leaves no month to complete.
  const int year = m_month.GetYear();
  const int month = m_month.GetMonth();
  if (m_month.GetSize() == 0 || month < 1 || month > 12 || year < 1900) return;
  if (m_month.GetSize() < model::DaysInMonth(year, month)) SetMonth(month, year);
}

void CTempex_ZUNKDoc::OnMonthRename() { SetPathName(GetMonthFilePath(m_month.GetYear(), m_month.GetMonth())); }

// --- Worker slot ----------------------------------------------------------------

bool CTempex_ZUNKDoc::StartWorker(WorkerRoutine routine) {
  if (routine == nullptr) return false;
  if (m_worker.joinable()) StopWorker();
  m_stopEvent.Reset();
  m_bStopAsked = false;
  m_pfnWorker = routine;
  m_import = m_month;
  m_endEvent.Reset();
  m_bWorkerRunning = true;
  try {
    m_worker = std::thread([this] {
      m_pfnWorker(*this);
      m_bWorkerRunning = false;
      m_endEvent.Set();
    });
  } catch (const std::system_error&) {
    m_bWorkerRunning = false;
    m_endEvent.Set();
    return false;
  }
  return true;
}

void CTempex_ZUNKDoc::StopWorker() {
  if (!m_worker.joinable()) return;
  const bool interrupted = m_bWorkerRunning.load();
  m_bStopAsked = true;
  m_stopEvent.Set();
  // A hand-over the worker posted to this thread just before the stop would
  // otherwise wait for us while we wait for the worker: keep serving them.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread()) {
    while (!m_endEvent.WaitFor(std::chrono::milliseconds(20)))
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  m_worker.join();
  // A stopped worker may have left without handing over its end.
  if (interrupted) Q_EMIT busyChanged(false);
}

bool CTempex_ZUNKDoc::WaitForWorker(std::chrono::milliseconds timeout) const { return m_endEvent.WaitFor(timeout); }

std::uint32_t CTempex_ZUNKDoc::Progress(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t,
                                        std::int64_t, std::uint32_t, std::uint32_t, void*, void*, void* data) {
  auto* doc = static_cast<CTempex_ZUNKDoc*>(data);
  if (doc->m_stopEvent.IsSet()) return platform::PROGRESS_CANCEL;
  doc->m_workerUi->Progress(totalTransferred, totalSize);
  return platform::PROGRESS_CONTINUE;
}

void CTempex_ZUNKDoc::TellCarriedBalance(const CarriedBalance& c) {
  using Result = CarriedBalance::Result;
  switch (c.result) {
    case Result::Carried: break;
    case Result::WrongType: m_workerUi->MessageBox(c.why, platform::MsgIcon::Error); break;
    case Result::NotFound:
    case Result::Refused: m_workerUi->MessageBox(c.fileError, platform::MsgIcon::Error); break;
    // Another person's balance would follow the user from month to month.
    case Result::OtherPerson:
      m_workerUi->MessageBox(QStringLiteral("no balance carried: ") + c.why, platform::MsgIcon::Warning);
      break;
  }
}

bool CTempex_ZUNKDoc::ImportHtml() {
  const ImportedPage imported = ImportPage(m_strHtmlFile, platform::GetSetting(platform::StringSetting::PATH), m_import,
                                           *m_workerUi, *m_workerReview, [this](const CarriedBalance& carried) {
                                             TellCarriedBalance(carried);
                                             WithMonthOnUserThread([this] {
                                               SetModifiedFlag();
                                               OnMonthRename();
                                               OnMonthRefresh();
                                             });
                                           });
  WithMonthOnUserThread([this] { OnMonthRefresh(); });
  return imported.read;
}

int CTempex_ZUNKDoc::ImportHtmlWorker(CTempex_ZUNKDoc& doc) {
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(true); });
  doc.ImportHtml();
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(false); });
  return 0;
}

bool CTempex_ZUNKDoc::ImportWeb() {
  const QString nome = platform::GetSetting(platform::StringSetting::NOME);
  const QString loginName = WebLoginName(nome);
  // The keyring is asked on the user's thread: it may answer through that
  // thread's event loop, and may ask the user to unlock it.
  StoredPassword stored;
  OnUserThread([&] { stored = LoadPassword(nome, *m_keyring); });
  WipeOnExit wipe(stored.text);
  const QString& password = stored.text;

  CWebPageFile page;
  const PageFetch fetched = FetchMonthPage(loginName, password, m_import.GetMonth(), m_import.GetYear(),
                                           WebService::TimeCard, page, m_import, *m_workerUi);
  if (fetched.result == PageFetch::Result::Fetched) OnUserThread([&] { PasswordAccepted(stored, nome, *m_keyring); });
  if (fetched.result == PageFetch::Result::CannotWrite)
    m_workerUi->MessageBox(QStringLiteral("cannot write the fetched page to its temporary file: ") + fetched.why,
                           platform::MsgIcon::Error);
  else if (fetched.result == PageFetch::Result::Failed)
    m_workerUi->MessageBox(fetched.why, platform::MsgIcon::Error);
  m_workerUi->ProgressEnd();
  if (fetched.result != PageFetch::Result::Fetched) return false;

  const ImportedPage imported = ImportPage(page.Path(), platform::GetSetting(platform::StringSetting::PATH), m_import,
                                           *m_workerUi, *m_workerReview, [this, &page](const CarriedBalance& carried) {
                                             // The page holds personal data: gone as soon as it is read.
                                             page.Remove();
                                             TellCarriedBalance(carried);
                                             WithMonthOnUserThread([this] {
                                               SetModifiedFlag();
                                               OnMonthRefresh();
                                             });
                                           });
  page.Remove();
  if (imported.read) {
    WithMonthOnUserThread([this] { OnMonthRefresh(); });
    MailPages(loginName, password);
  }
  WithMonthOnUserThread([this] { OnMonthRefresh(); });
  return imported.read;
}

void CTempex_ZUNKDoc::MailPages(const QString& loginName, const QString& password) {
  const QString server = platform::GetSetting(platform::StringSetting::SERVER);
  const QString mailTo = platform::GetSetting(platform::StringSetting::MAILTO);
  if (server.isEmpty() || mailTo.isEmpty()) return;
  if (!GoOnDespiteFindings(m_import, m_strPathName, CloseStep::Mail, *m_workerUi)) {
    OnUserThread([this] { Q_EMIT findingsToLookAt(); });
    return;
  }
  if (m_workerUi->MessageBox(QStringLiteral("Send Mail To %1 ?").arg(mailTo), platform::MsgIcon::Question,
                             platform::MsgButtons::YesNo) != platform::IDYES)
    return;

  net::CHttpClient client;
  client.m_pfnProgress = m_import.m_pfnProgress;
  client.m_pProgressData = m_import.m_pProgressData;
  net::CMailSender sender;
  sender.m_strServer = MailServerAddress(server);
  // A stop must not wait out a reply time-out of minutes.
  sender.m_pCancel = &m_bStopAsked;

  const struct {
    WebService service;
    const char* attachment;
    const char* failure;
  } pages[] = {
      {WebService::TimeCard, "cartellino.htm", "Error Read Timbrature"},
      {WebService::Justification, "giustificativi.htm", "Error Read Giustificativi"},
  };
  for (const auto& p : pages) {
    QString body = WebFormBody(loginName, password, m_import.GetMonth(), m_import.GetYear(), p.service);
    WipeOnExit wipeBody(body);
    const QString* reply = client.PostForm(body);
    m_workerUi->ProgressEnd();
    if (reply == nullptr) {
      m_workerUi->MessageBox(QString::fromLatin1(p.failure), platform::MsgIcon::Error);
      return;
    }
    sender.AddAttachment(LowBytes(*reply), QString::fromLatin1(p.attachment));
  }

  // "Alfa Beta" mails as Beta.Alfa: the words of the login name the other way round.
  const QStringList words = loginName.split(QLatin1Char(' '));
  const QString from = words.value(1) + QLatin1Char('.') + words.value(0);
  if (!sender.Send(mailTo, from)) m_workerUi->MessageBox(QStringLiteral("Error Send Mail"), platform::MsgIcon::Error);
}

int CTempex_ZUNKDoc::ImportWebWorker(CTempex_ZUNKDoc& doc) {
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(true); });
  doc.ImportWeb();
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(false); });
  return 0;
}

// --- Cell commits -------------------------------------------------------------------

void CTempex_ZUNKDoc::SetDayStamps(qsizetype d, std::array<QString, 6>& texts, std::array<bool, 6>& errors) {
  SetModifiedFlag();
  errors.fill(false);
  if (d < 0 || d >= m_month.GetSize()) return;
  CDay& day = m_month[d];
  qsizetype n = 0;
  bool lunch = false;
  for (int i = 0; i < 6; ++i) {
    model::CTimbratura stamp;
    if (!stamp.ParseStamp(texts[i], i % 2 == 1) || !stamp.IsSet()) {
      errors[i] = !texts[i].isEmpty();
      continue;
    }
    if (n == day.GetSize())
      day.Add(stamp);
    else
      day[n] = stamp;
    ++n;
    const bool lunchExit = stamp.IsExit() && stamp.IsLunch();
    lunch = lunch || lunchExit;
    texts[i] = (lunchExit ? QStringLiteral("P ") : QString()) + stamp.Format();
  }
  day.SetSize(n);
  day.m_bLunchDeclared = lunch ? 1 : 0;
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
}

bool CTempex_ZUNKDoc::SetDayFlexTime(const QString& text, qsizetype d) {
  SetModifiedFlag();
  if (d < 0 || d >= m_month.GetSize()) return false;
  CDay& day = m_month[d];
  CMatch match(QStringView(kFlexPattern), 1);
  if (match.Find(text, 0)) {
    if (match.GetAlt(1) == 1) {
      day.m_elast.Parse(match.GetText(1, text, 2));
      day.m_bElastManual = 1;
    } else {
      day.m_elast.Parse(match.GetGroupText(text));
      day.m_bElastManual = 0;
    }
  } else if (!text.isEmpty()) {
    return true;
  } else {
    day.m_bElastManual = 0;
  }
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
  return false;
}

void CTempex_ZUNKDoc::SetDayTripTimes(qsizetype d, std::array<QString, 2>& texts, std::array<bool, 2>& errors) {
  SetModifiedFlag();
  errors.fill(false);
  if (d < 0 || d >= m_month.GetSize()) return;
  CDay& day = m_month[d];
  bool allEmpty = true;
  bool anyError = false;
  for (int i = 0; i < 2; ++i) {
    if (!texts[i].isEmpty()) allEmpty = false;
    CHour t;
    if (!t.Parse(texts[i])) {
      errors[i] = true;
      anyError = true;
      continue;
    }
    day.m_giustTime[0][i] = t;
    texts[i] = t.Format();
  }
  if (allEmpty) {
    day.m_giustKind[0] = model::GIUST_NONE;
    errors.fill(false);
  } else {
    day.m_giustKind[0] = anyError ? model::GIUST_NONE : model::GIUST_TRASFERTA_LAB;
  }
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
}

bool CTempex_ZUNKDoc::SetDayTripLunch(const QString& text, qsizetype d) {
  SetModifiedFlag();
  if (d < 0 || d >= m_month.GetSize()) return false;
  CDay& day = m_month[d];
  const bool trip = day.m_giustKind[0] == model::GIUST_TRASFERTA_LAB;
  CMatch match(QStringView(kTripLunchPattern), 1);
  const bool found = match.Find(text, 0) != 0;
  if (found && match.GetAlt(1) == 1) {
    if (trip) day.m_giustTime[0][2].Parse(match.GetText(1, text, 2));
  } else if (found || text.isEmpty()) {
    if (trip) day.m_giustTime[0][2] = CHour();
  } else {
    return true;
  }
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
  return false;
}

namespace {

bool CommitHour(QString& text, CHour& target) {
  CHour value;
  value.Parse(text);
  target = value;
  if (text.isEmpty()) return false;
  if (!value.IsSet()) return true;
  text = value.Format();
  return false;
}

}  // namespace

bool CTempex_ZUNKDoc::SetPreviousBalance(QString& text) {
  SetModifiedFlag();
  const bool error = CommitHour(text, m_month.m_saldoPrec);
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
  return error;
}

bool CTempex_ZUNKDoc::SetOvertime(QString& text) {
  SetModifiedFlag();
  const bool error = CommitHour(text, m_month.m_straordinario);
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
  return error;
}

bool CTempex_ZUNKDoc::CommitMonthYear(const QString& monthText, const QString& yearText) {
  const int month = SheetMonthNumber(monthText);
  const std::optional<int> typedYear = ReadYear(yearText);
  if (month == 0 || !typedYear) return false;
  const int year = std::max(*typedYear, 1970);
  // Every date of the month must exist on this system's calendar before the
  // month changes at all.
  try {
    const int days = model::DaysInMonth(year, month);
    CDay first(year, month, 1);
    CDay last(year, month, days);
  } catch (const platform::InvalidArgumentException&) {
    return false;
  }
  SetMonth(month, year);
  return true;
}

void CTempex_ZUNKDoc::CommitName(const QString& text) {
  m_month.m_strNome = text;
  // The name is saved with the month: a typed name must not be lost unasked.
  SetModifiedFlag();
  // What follows the month (the month check) hears of the name too.
  Update(HINT_KEEP_TYPED);
}

std::vector<CTempex_ZUNKDoc::CellWrite> CTempex_ZUNKDoc::CommitSheetCell(int row, int column,
                                                                         const CellText& cellText) {
  using namespace sheet;
  const SheetCellRole cell = RoleAt(row, column);
  const qsizetype d = cell.day;
  std::vector<CellWrite> writes;
  auto mark = [](bool error) { return error ? SHEET_RED : SHEET_WHITE; };
  // Texts written back with their marks, as a group: the day's stamps, its trip.
  auto group = [&](int firstColumn, const auto& texts, const auto& errors) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      writes.push_back({row, firstColumn + int(i), texts[i], mark(errors[i]), std::nullopt});
  };
  switch (cell.role) {
    case SheetRole::MonthName:
    case SheetRole::Year: {
      // A refused month or year keeps its typed text, red like any refused cell.
      if (CommitMonthYear(cellText(MONTH_ROW, COL_LABEL), cellText(YEAR_ROW, COL_LABEL))) {
        for (int r : {MONTH_ROW, YEAR_ROW}) writes.push_back({r, COL_LABEL, std::nullopt, SHEET_WHITE, std::nullopt});
      } else {
        writes.push_back({row, column, std::nullopt, SHEET_RED, std::nullopt});
      }
      break;
    }
    case SheetRole::Stamp: {
      std::array<QString, STAMPS> texts;
      std::array<bool, STAMPS> errors{};
      for (int i = 0; i < STAMPS; ++i) texts[i] = cellText(row, COL_STAMP_FIRST + i);
      SetDayStamps(d, texts, errors);
      group(COL_STAMP_FIRST, texts, errors);
      break;
    }
    case SheetRole::TripIn:
    case SheetRole::TripOut: {
      std::array<QString, 2> texts{cellText(row, COL_TRIP_IN), cellText(row, COL_TRIP_OUT)};
      std::array<bool, 2> errors{};
      SetDayTripTimes(d, texts, errors);
      group(COL_TRIP_IN, texts, errors);
      break;
    }
    case SheetRole::Flex:
      writes.push_back({row, column, std::nullopt, mark(SetDayFlexTime(cellText(row, column), d)), std::nullopt});
      break;
    case SheetRole::Lunch:
      if (SetDayTripLunch(cellText(row, column), d)) writes.push_back({row, column, std::nullopt, SHEET_RED, {}});
      break;
    case SheetRole::PreviousBalance: {
      QString text = cellText(row, column);
      const bool error = SetPreviousBalance(text);
      writes.push_back({row, column, text, mark(error), error ? std::optional(SHEET_BLACK) : std::nullopt});
      break;
    }
    case SheetRole::Overtime: {
      QString text = cellText(row, column);
      const bool error = SetOvertime(text);
      writes.push_back({row, column, text, mark(error), std::nullopt});
      break;
    }
    case SheetRole::Name: CommitName(cellText(row, column)); break;
    default: break;
  }
  return writes;
}

// --- Printed forms ------------------------------------------------------------------

const QString& CTempex_ZUNKDoc::GetPrintField(int row, PrintField field) {
  m_strPrintField.clear();
  if (row < 0 || row >= m_month.GetSize() || field < 0 || field >= PF_COUNT) return m_strPrintField;
  const CDay& day = m_month[row];
  const auto& kind = day.m_giustKind;
  const auto& times = day.m_giustTime;
  auto firstSlot = [&](auto pred) -> int {
    for (int s = 0; s < model::GIUST_SLOTS; ++s)
      if (pred(s)) return s;
    return -1;
  };
  auto firstOfKind = [&](std::int32_t k) { return firstSlot([&](int s) { return kind[s] == k; }); };
  // The r-th slot of the month that matches, taken day by day and slot by slot.
  auto nthSlot = [&](int r, auto pred, qsizetype& dayOut, int& slotOut) {
    int seen = 0;
    for (qsizetype d = 0; d < m_month.GetSize(); ++d)
      for (int s = 0; s < model::GIUST_SLOTS; ++s)
        if (pred(m_month[d], s) && seen++ == r) {
          dayOut = d;
          slotOut = s;
          return true;
        }
    return false;
  };
  auto missingStamp = [](const CDay& dd, int s) {
    if (dd.m_giustKind[s] != model::GIUST_TIMBRATURA_MANCANTE) return false;
    for (CHour t : dd.m_giustTime[s])
      if (t.IsSet()) return true;
    return false;
  };
  auto diversi = [](const CDay& dd, int s) { return dd.m_giustKind[s] == model::GIUST_DIVERSI; };
  const bool labTrip = kind[0] == model::GIUST_TRASFERTA_LAB;
  QString& out = m_strPrintField;

  switch (field) {
    case PF_NAME: out = m_month.m_strNome; break;
    case PF_MONTH_YEAR: try { out = QStringLiteral("%1 %2").arg(m_month.GetMonthName()).arg(m_month.GetYear());
      } catch (const platform::InvalidArgumentException&) {
      }
      break;
    case PF_FERIE:
      if (firstOfKind(model::GIUST_FERIE) >= 0) out = QStringLiteral("X");
      break;
    case PF_FESTIVITA_ABOLITE:
      if (const int s = firstOfKind(model::GIUST_FESTIVITA_ABOLITE); s >= 0) out = times[s][0].Format();
      break;
    case PF_TRASFERTA:
      if (labTrip) {
        out = day.m_deltTrasf.Format();
      } else if (const int s = firstOfKind(model::GIUST_TRASFERTA); s >= 0) {
        out = times[s][0].IsSet() ? QStringLiteral("X +") + times[s][0].Format() : QStringLiteral("X");
      }
      break;
    case PF_MALATTIA:
      if (firstOfKind(model::GIUST_MALATTIA) >= 0) out = QStringLiteral("X");
      break;
    case PF_PERMESSO_RECUPERO:
    case PF_RIPOSO_COMPENSATIVO:
    case PF_STUDIO:
    case PF_SINDACALE:
      if (const int s = firstOfKind(field); s >= 0) out = XOrTime(times[s][0]);  // the kind is the field
      break;
    case PF_DIVERSI:
      if (const int s = firstSlot([&](int i) {
            return (kind[i] == model::GIUST_TIMBRATURA_MANCANTE && day.m_bLunchFromGiust) ||
                   kind[i] == model::GIUST_DIVERSI;
          });
          s >= 0)
        out = kind[s] == model::GIUST_DIVERSI ? XOrTime(times[s][0]) : QStringLiteral("Cod30");
      break;
    case PF_TRIP_LUNCH:
      if (labTrip && times[0][2].IsSet()) out = times[0][2].Format();
      break;
    case PF_MISSING_DAY:
    case PF_MISSING_TIME_FIRST:
    case PF_MISSING_EXIT:
    case PF_MISSING_ENTRY2:
    case PF_MISSING_TIME_LAST: {
      qsizetype d = 0;
      int s = 0;
      if (nthSlot(row, missingStamp, d, s))
        out = field == PF_MISSING_DAY ? DayOfMonthText(m_month[d])
                                      : m_month[d].m_giustTime[s][field - PF_MISSING_TIME_FIRST].Format();
      break;
    }
    case PF_DIVERSI_DAY:
    case PF_DIVERSI_REASON: {
      qsizetype d = 0;
      int s = 0;
      if (nthSlot(row, diversi, d, s))
        out = field == PF_DIVERSI_DAY ? DayOfMonthText(m_month[d]) : m_month[d].m_strMotivo;
      break;
    }
    case PF_OVERTIME: out = m_month.m_straordinario.Format(); break;
    case PF_TOTAL_FERIE: out = GiustDaysText(m_month.m_nGiustDays[model::GIUST_FERIE]); break;
    case PF_TOTAL_FESTIVITA_ABOLITE: out = m_month.m_giustHours[model::GIUST_FESTIVITA_ABOLITE].Format(); break;
    case PF_TOTAL_TRASFERTA:
      out = HoursAndDaysText(m_month.m_giustHours[model::GIUST_TRASFERTA] + m_month.m_totDeltTrasf,
                             m_month.m_nGiustDays[model::GIUST_TRASFERTA]);
      break;
    case PF_TOTAL_MALATTIA: out = GiustDaysText(m_month.m_nGiustDays[model::GIUST_MALATTIA]); break;
    case PF_TOTAL_PERMESSO_RECUPERO:
    case PF_TOTAL_RIPOSO_COMPENSATIVO:
    case PF_TOTAL_STUDIO:
    case PF_TOTAL_SINDACALE: {
      const int kind = model::GIUST_PERMESSO_RECUPERO + (field - PF_TOTAL_PERMESSO_RECUPERO);
      out = HoursAndDaysText(m_month.m_giustHours[kind], m_month.m_nGiustDays[kind]);
      break;
    }
    case PF_TRIP_START:
      if (labTrip) out = times[0][0].Format();
      break;
    case PF_TRIP_END:
      if (labTrip) out = times[0][1].Format();
      break;
    case PF_TRIP_TIME:
      if (labTrip) out = day.m_deltTrasf.Format();
      break;
    case PF_TRIP_KM:
      if (labTrip) out = QStringLiteral("20");
      break;
    case PF_TRIP_KM_TOTAL:
      if (const int trips = m_month.m_nGiustDays[model::GIUST_TRASFERTA_LAB]) out = QString::number(trips * 20);
      break;
    case PF_WEEKDAY: out = model::GetWeekdayName(day); break;
    case PF_TOT_ORE_LAVORO: out = m_month.m_totOreLavoro.Format(); break;
    case PF_TOT_ALTRE_DIUR: out = m_month.m_totAltreDiur.Format(); break;
    case PF_TOT_DELT_TRASF: out = m_month.m_totDeltTrasf.Format(); break;
    case PF_TOT_TRASF: out = m_month.m_totTrasf.Format(); break;
    case PF_TOT_DIURNO: out = m_month.m_totDiurno.Format(); break;
    case PF_TOT_SALDO: out = m_month.m_totSaldo.Format(); break;
    case PF_SALDO_PREC: out = m_month.m_saldoPrec.Format(); break;
    case PF_STRAORDINARIO: out = m_month.m_straordinario.Format(); break;
    case PF_SALDO_SUCC: out = m_month.m_saldoSucc.Format(); break;
    default:
      // The printed sheet's day cells: the texts the month sheet shows.
      if (const int column = SheetColumnOfField(field); column >= 0)
        out = MonthSheetDayRow(m_month, row, HINT_ALL)[column].text;
      break;
  }
  return out;
}

}  // namespace app
