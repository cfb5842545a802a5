/*
 * Holds the open month and everything the window does to it: new, open, save and save-as, per-cell
 * commits from the month sheet, printed-form fields, undo and redo, crash-recovery copies and
 * background imports from an HTML page or the web service. Each edit goes through RecordDayChange,
 * RecordFieldsChange or RecordMonthChange, which push before and after snapshots that Undo and
 * Redo hand to Apply. An import runs on a worker thread against its own copy, m_import, and talks
 * to the user through WorkerUi and WorkerReview, which stop asking once a stop is set. The worker
 * reaches the document through OnUserThread, and FinishImport turns a handed-over import into one
 * undo step. Every call to SetModifiedFlag with true restarts the single-shot autosave timer that
 * writes the recovery copy.
 */
#include "app/document.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <climits>
#include <exception>
#include <utility>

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
#include "platform/lasterror.h"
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
  // Weekday 2 through 5 get 240 and weekday 6 gets 120; every other weekday number gets an unset
  // hour.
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
  // Only the leading digits count, as with atoi, and the range test is made in 64 bits before
  // narrowing.
  const std::int64_t value = platform::LeadingInteger(text);
  if (value < -INT_MAX || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// A SERVER of the settings with no port of its own gets the mail port 25.
QString MailServerAddress(const QString& server) {
  // The port must be digits at the very end, after either a bracketed host or a host with no colon
  // or bracket: "smtp:587" and "[host]:2525" are kept, while "smtp" becomes "smtp:25".
  static const QRegularExpression kHasPort(QStringLiteral(R"(^(\[[^\]]*\]|[^:\[\]]*):[0-9]+$)"));
  return kHasPort.match(server).hasMatch() ? server : server + QStringLiteral(":25");
}

QByteArray LowBytes(const QString& text) {
  // Each UTF-16 unit keeps only its low byte: U+00E9 becomes 0xE9, and U+20AC becomes 0xAC.
  QByteArray bytes(text.size(), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = char(text[i].unicode() & 0xff);
  return bytes;
}

// Wipes the referenced string when the scope ends by any path, early returns included; it is not
// copyable, so the wipe runs exactly once.
class WipeOnExit {
 public:
  explicit WipeOnExit(QString& text) : m_text(text) {}
  ~WipeOnExit() { platform::WipeString(m_text); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  QString& m_text;
};

// Zero days gives an empty text, so a cell with nothing to show stays blank; 3 gives "3gg".
QString GiustDaysText(std::int32_t days) { return days ? QStringLiteral("%1gg").arg(days) : QString(); }

// Hours and days of one kind of absence in one cell: "04:00\n1gg", "04:00", "2gg".
QString HoursAndDaysText(CHour hours, std::int32_t days) {
  // Hours and days share one cell, on two lines, only when both are present.
  if (hours.IsSet() && days) return hours.Format() + QStringLiteral("\n%1gg").arg(days);
  if (hours.IsSet()) return hours.Format();
  return GiustDaysText(days);
}

QString MonthAndYear(int month, int year) {
  // The C locale gives the same English month names whatever the user's locale is.
  return QStringLiteral("%1 %2").arg(QLocale::c().monthName(month)).arg(year);
}

constexpr char kMonthFileFilter[] = QT_TRANSLATE_NOOP("app::CTempex_ZUNKDoc", "Month files (*.tpx);;All files (*)");

// An absence without a time prints as a bare "X".
QString XOrTime(CHour t) { return t.IsSet() ? t.Format() : QStringLiteral("X"); }

QString DayOfMonthText(const CDay& day) {
  model::LocalDate date;
  // A date the calendar cannot resolve gives an empty day number.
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
  int ShowMessageBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons,
                     int defaultAnswer) override {
    // Once stopped, each kind of question gets its most cautious answer: Ok for an Ok box, No for
    // Yes/No, and Cancel for anything else.
    if (!m_stop.IsSet()) return m_ui.MessageBox(text, icon, buttons, defaultAnswer);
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
    // Ending the progress display still goes through after a stop, so a bar opened before the stop
    // does not stay on screen.
    if (done < 0)
      m_ui.ProgressEnd();
    else if (!m_stop.IsSet())
      m_ui.Progress(done, total);
  }
  int ShowChoice(const QString& text, platform::MsgIcon icon, const QStringList& buttons, int defaultIndex,
                 int escapeIndex) override {
    // The escape answer is what a user who closed the question would have given.
    return m_stop.IsSet() ? escapeIndex : m_ui.AskChoice(text, icon, buttons, defaultIndex, escapeIndex);
  }
  std::optional<std::vector<bool>> ShowConflicts(const QString& title,
                                                 const std::vector<platform::ConflictQuestion>& c) override {
    if (m_stop.IsSet()) return std::nullopt;
    return m_ui.AskConflicts(title, c);
  }

 private:
  platform::UserInterface& m_ui;
  const platform::ManualResetEvent& m_stop;
};

class CTempex_ZUNKDoc::WorkerReview final : public model::IReviewHost {
 public:
  WorkerReview(model::IReviewHost& review, const platform::ManualResetEvent& stop) : m_review(review), m_stop(stop) {}
  // After a stop the dialog is closed through its own OnTermina handler instead of being shown.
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
  // The month reports progress through the static Progress callback, with this document as its
  // data pointer; every copy taken into m_month or m_import carries these two fields back over.
  m_month.m_pfnProgress = &CTempex_ZUNKDoc::Progress;
  m_month.m_pProgressData = this;
  // The autosave timer only fires after EnableRecovery has configured it.
  connect(&m_autosave, &QTimer::timeout, this, &CTempex_ZUNKDoc::WriteRecoveryCopy);
}

// The worker thread uses this object's members, so it is stopped and joined before any of them is
// destroyed.
CTempex_ZUNKDoc::~CTempex_ZUNKDoc() { StopWorker(); }

// --- File and flag ------------------------------------------------------------

void CTempex_ZUNKDoc::SetPathName(const QString& path) {
  if (path != m_strPathName) {
    // The unsaved changes follow the month to its new name.
    if (m_recovery != nullptr && !m_recoveryFile.isNull()) {
      m_recovery->Remove(m_recoveryFile);
      m_recoveryFile = QString();
      if (m_bModified) m_autosave.start();
    }
    // A new name is never owned yet: the first save to it asks before replacing a file already
    // there.
    m_bPathOwned = false;
  }
  m_strPathName = path;
  // The signal is emitted even when the path is unchanged.
  Q_EMIT pathNameChanged(path);
}

QString CTempex_ZUNKDoc::GetTitle() const {
  return m_strPathName.isEmpty() ? tr("Untitled") : QFileInfo(m_strPathName).fileName();
}

void CTempex_ZUNKDoc::SetModifiedFlag(bool modified) {
  const bool changed = m_bModified != modified;
  m_bModified = modified;
  // QTimer::start restarts a running timer, so with single-shot set the copy is written one
  // interval after the last change.
  if (modified && m_recovery != nullptr) m_autosave.start();
  if (changed) Q_EMIT modifiedChanged(modified);
}

void CTempex_ZUNKDoc::SetUserThreadRunner(UserThreadRunner runner) { m_runner = std::move(runner); }

void CTempex_ZUNKDoc::OnUserThread(const std::function<void()>& work) {
  // Without a runner the work runs right here, on whatever thread the caller is on.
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
  // The worker's month is put in the document's place for the work and copied back afterwards, so
  // the worker goes on from whatever the work left; setting m_importHandedOver tells FinishImport
  // to record an undo step.
  OnUserThread([this, &work] {
    m_importHandedOver = true;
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
  const QDate today = QDate::currentDate();
  // The proposal is the first day of the previous month; addMonths moves January back to December
  // of the year before.
  const QDate proposed = QDate(today.year(), today.month(), 1).addMonths(-1);
  const std::optional<QDate> chosen = m_ui.AskMonth(proposed);
  if (!chosen) return false;
  // A month that has a file already: opening it keeps the user's work.
  const QString existing = GetMonthFileName(chosen->year(), chosen->month());
  if (QFileInfo::exists(existing) &&
      m_ui.MessageBox(tr("%1 already exists. Open it instead of a new month?").arg(QFileInfo(existing).fileName()),
                      platform::MsgIcon::Question, platform::MsgButtons::YesNo, platform::IDYES) == platform::IDYES)
    return OnOpenDocument(existing);
  const auto makeNew = [&] {
    Q_EMIT monthLayoutReset();
    NewMonth(chosen->year(), chosen->month());
  };
  // New over a month the user saw is a step Undo takes back; the first month
  // of the session has nothing before it to go back to.
  if (m_month.GetSize() > 0) {
    RecordMonthChange(tr("new month %1").arg(MonthAndYear(chosen->month(), chosen->year())), makeNew);
  } else {
    makeNew();
    // The first month of the session replaces nothing, so no undo step leads back to an empty
    // document.
    m_history.Clear();
  }
  // A new month counts as unmodified and as the clean point of the history, so closing it
  // untouched asks nothing.
  SetModifiedFlag(false);
  m_history.MarkClean();
  Q_EMIT historyChanged();
  return true;
}

void CTempex_ZUNKDoc::NewMonth(int year, int month) {
  // DaysInMonth decides how many blank days are added, 28 to 31.
  const int days = model::DaysInMonth(year, month);
  m_month.Clear();
  SetPathName(GetMonthFileName(year, month));
  // Even when it has the name of the month shown before: the new month was
  // never read from that file, so its first save must not replace it unasked.
  m_bPathOwned = false;
  for (int d = 1; d <= days; ++d) m_month.Add(BlankDay(year, month, d));
  // The first save records the month as newly created in its file history.
  SetSaveReason(HistoryReason::New);
  Update(HINT_ALL);
}

bool CTempex_ZUNKDoc::OnOpenDocument(const QString& path) {
  QString error;
  const model::MonthFileResult result = model::LoadMonthFile(path, m_month, m_ui, &error);
  if (result != model::MonthFileResult::Ok) {
    // A file of the wrong type returns without a message; every other failure shows the load
    // error.
    if (result != model::MonthFileResult::WrongType) m_ui.MessageBox(error, platform::MsgIcon::Error);
    return false;
  }
  // The printed statement reads the counters, which the file does not hold.
  FillCounters(m_month);
  SetPathName(path);
  m_bPathOwned = true;
  SetSaveReason(HistoryReason::Save);
  SetModifiedFlag(false);
  // Undo steps belong to the month shown before and are dropped.
  m_history.Clear();
  Q_EMIT historyChanged();
  if (m_bKeepRecent) {
    AddRecentFile(path);
    Q_EMIT recentFilesChanged();
  }
  Q_EMIT monthLayoutReset();
  Update(HINT_ALL);
  return true;
}

bool CTempex_ZUNKDoc::OnSaveDocument(const QString& path) {
  const MonthWriteResult written =
      WriteMonthFile(path, m_month, MonthWrite{m_saveReason, m_saveServer ? &*m_saveServer : nullptr});
  if (!written.Saved()) {
    m_ui.MessageBox(written.error, platform::MsgIcon::Error);
    return false;
  }
  if (!written.historyWarning.isEmpty())
    m_ui.MessageBox(tr("The month was saved, but %1.").arg(written.historyWarning), platform::MsgIcon::Warning);
  m_saveReason = HistoryReason::Save;
  m_saveServer.reset();
  // Only a save under the document's own name takes ownership; DoSaveAs takes it after renaming.
  if (path == m_strPathName) m_bPathOwned = true;
  SetModifiedFlag(false);
  m_history.MarkClean();
  Q_EMIT historyChanged();
  // After a successful save the recovery copy holds nothing that is not on disk.
  DiscardRecoveryCopy();
  if (m_bKeepRecent) {
    AddRecentFile(path);
    Q_EMIT recentFilesChanged();
  }
  return true;
}

void CTempex_ZUNKDoc::SetSaveReason(HistoryReason reason, std::optional<model::CTempex> server) {
  // Each later save reports this reason until OnSaveDocument resets it.
  m_saveReason = reason;
  m_saveServer = std::move(server);
  if (m_saveServer) {
    // The stored server copy must not call back into the document's progress display.
    m_saveServer->m_pfnProgress = nullptr;
    m_saveServer->m_pProgressData = nullptr;
  }
}

bool CTempex_ZUNKDoc::DoSave() {
  // Example: with no PATH setting, a new month named only by its relative file name and not yet
  // owned counts as unset and goes through Save As.
  const bool pathUnset = platform::GetSetting(platform::StringSetting::PATH).isEmpty() &&
                         QFileInfo(m_strPathName).isRelative() && !m_bPathOwned;
  if (m_strPathName.isEmpty() || pathUnset) {
    // Without a save folder the month would land in whatever folder the
    // program was started from: ask where, and offer to keep the answer.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString initial = m_strPathName.isEmpty() ? documents : documents + QLatin1Char('/') + m_strPathName;
    if (!DoSaveAs(initial)) return false;
    if (pathUnset) {
      const QString folder = QFileInfo(m_strPathName).absolutePath();
      if (m_ui.MessageBox(tr("Keep your month files in %1?\n"
                             "It becomes the save folder (PATH) of every month.")
                              .arg(folder),
                          platform::MsgIcon::Question, platform::MsgButtons::YesNo, platform::IDYES) == platform::IDYES)
        platform::WriteSetting(platform::StringSetting::PATH, folder);
    }
    return true;
  }
  // A name the document has not read or written yet may belong to another file: replacing it needs
  // a Yes, and the default answer is No.
  if (!m_bPathOwned && QFileInfo::exists(m_strPathName) &&
      m_ui.MessageBox(tr("%1 already exists. Replace it?").arg(QFileInfo(m_strPathName).fileName()),
                      platform::MsgIcon::Warning, platform::MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
    return false;
  return OnSaveDocument(m_strPathName);
}

bool CTempex_ZUNKDoc::DoSaveAs() { return DoSaveAs(m_strPathName); }

bool CTempex_ZUNKDoc::DoSaveAs(const QString& initial) {
  // The file question itself asks before it replaces a file.
  const QString path = m_ui.AskSaveFileName(tr("Save As"), tr(kMonthFileFilter), QStringLiteral("tpx"), initial);
  if (path.isEmpty()) return false;
  const QString before = m_strPathName;
  // OnSaveDocument takes ownership only when the path equals m_strPathName, so the name is set
  // before saving.
  SetPathName(path);
  if (!OnSaveDocument(path)) {
    // On failure the previous name returns, and because SetPathName clears ownership on a change,
    // the next Save asks again before replacing.
    SetPathName(before);
    return false;
  }
  m_bPathOwned = true;
  return true;
}

bool CTempex_ZUNKDoc::SaveModified() {
  if (!m_bModified) return true;
  const int answer = m_ui.MessageBox(tr("Save changes to %1?").arg(GetTitle()), platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNoCancel);
  // Cancel keeps the caller from going on; Yes gives the result of the save.
  if (answer == platform::IDCANCEL) return false;
  if (answer == platform::IDYES) return DoSave();
  // Choosing No discards the changes, so their recovery copy goes too.
  DiscardRecoveryCopy();
  return true;
}

void CTempex_ZUNKDoc::SetMonth(int month, int year) {
  // Years before 1970 are raised to 1970.
  if (year < 1970) year = 1970;
  const int days = model::DaysInMonth(year, month);
  SetPathName(GetMonthFileName(year, month));
  for (int d = 0; d < days; ++d) {
    const CDay dated(year, month, d + 1);
    // Days are reused by position; days past the end of the old month are added blank.
    if (d < m_month.GetSize()) {
      CDay& day = m_month[d];
      if (day.m_date != dated.m_date) {
        // What the server said belongs to the old date; what the user typed
        // stays with the day.
        day.m_date = dated.m_date;
        day.m_bHoliday = 0;
        day.m_bServerError = 0;
        day.m_bServerJustified = 0;
        day.m_srvElast = CHour();
        day.m_srvPresenza = CHour();
        day.m_srvAssenze = BlankDayAbsence(day);
      } else if (day.GetSize() == 0 && !day.m_srvElast.IsSet() && !day.m_srvPresenza.IsSet()) {
        day.m_srvAssenze = BlankDayAbsence(day);
      }
    } else {
      m_month.Add(BlankDay(year, month, d + 1));
    }
  }
  SetModifiedFlag();
  // The month is cut after the loop, so 31 days shrink to 30 when a 30-day month is chosen.
  m_month.SetSize(days);
  m_month.Compute();
  // The keep-typed refresh runs before the full one.
  Update(HINT_KEEP_TYPED);
  Update(HINT_ALL);
}

void CTempex_ZUNKDoc::ReplaceMonth(const model::CTempex& month, const QString& label,
                                   std::optional<HistoryReason> reason) {
  RecordMonthChange(label.isEmpty() ? tr("month replaced") : label, [&] {
    if (reason) SetSaveReason(*reason);
    // The month passed in carries its own progress fields; the document's are kept across the
    // assignment.
    const platform::LPPROGRESS_ROUTINE progress = m_month.m_pfnProgress;
    void* const progressData = m_month.m_pProgressData;
    m_month = month;
    m_month.m_pfnProgress = progress;
    m_month.m_pProgressData = progressData;
    // The counters are not part of a month read from a file or history, so they are rebuilt before
    // the views read them.
    FillCounters(m_month);
    Update(HINT_ALL);
  });
}

bool CTempex_ZUNKDoc::RestoreVersion(const QString& id) {
  const MonthHistory history;
  const std::optional<MonthHistory::Version> version = history.Find(m_strPathName, id);
  QByteArray bytes;
  // The message starts as the one for a missing version; Read may replace it.
  QString why = tr("no version %1 in the history of %2").arg(id, m_strPathName);
  model::CTempex month;
  // The quiet interface keeps the deserializer from putting questions to the user.
  platform::QuietUi quiet;
  if (!version || !history.Read(*version, bytes, &why) ||
      model::DeserializeMonth(bytes, month, quiet) != model::MonthFileResult::Ok) {
    // When a version was found and no reason was left, the bytes read are reported as no longer
    // being a month file.
    if (version && why.isEmpty()) why = tr("version %1 is not a month file any more").arg(id);
    m_ui.MessageBox(tr("Cannot restore: %1.").arg(why), platform::MsgIcon::Error);
    return false;
  }
  ReplaceMonth(month,
               tr("restore of the version of %1")
                   .arg(version->time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
               HistoryReason::Restore);
  return true;
}

void CTempex_ZUNKDoc::Recompute() {
  m_month.Compute();
  Update(HINT_KEEP_TYPED);
}

void CTempex_ZUNKDoc::EditGiust(int slot, qsizetype d) {
  // Slot indexes run from 0 to GIUST_SLOTS - 1; any other slot or day is ignored.
  if (d < 0 || d >= m_month.GetSize() || slot < 0 || slot >= model::GIUST_SLOTS) return;
  CDay& day = m_month[d];
  // On a weekday holiday the third slot belongs to the holiday.
  if (day.m_bHoliday && model::GetWeekdayNumber(day) != 1 && slot == 2 && day.m_giustKind[2] != model::GIUST_FESTIVO)
    return;
  // The dialog object belongs to the month and is shared by every edit: slot, kind and the day's
  // values are loaded into it each time.
  model::CGiustifDlg& dlg = m_month.m_dlgGiust;
  dlg.m_nSlot = slot;
  dlg.m_nKind = day.m_giustKind[slot];
  dlg.m_bEditSlot = 1;
  dlg.LoadFromDay(day);
  // Only an OK result changes the day; any other result leaves no undo step.
  if (m_review.RunModal(dlg) != model::CGiustifDlg::RESULT_OK) return;
  RecordDayChange(d, tr("justification on %1").arg(DayName(d)), [&] {
    dlg.ApplyToDay(m_month[d]);
    m_month.Compute();
    SetModifiedFlag();
    Update(HINT_ALL);
    return true;
  });
}

bool CTempex_ZUNKDoc::ReadPreviousBalance(const QString& path, CHour& out) {
  // The worker's interface is used, so after a stop the reader asks nothing.
  return model::ReadPreviousBalance(path, out, *m_workerUi);
}

void CTempex_ZUNKDoc::OnImportHtml() {
  // The import replaces the open month, so unsaved changes are settled first; Cancel stops the
  // import.
  if (!SaveModified()) return;
  const QString page =
      m_ui.AskOpenFileName(tr("Import HTML"), tr("Cartellino file (*.htm);;All File (*.*)"), QStringLiteral("htm"));
  if (page.isEmpty()) return;
  // The worker reads the chosen page from this member.
  m_strHtmlFile = page;
  StartWorker(&CTempex_ZUNKDoc::ImportHtmlWorker);
}

void CTempex_ZUNKDoc::OnImportWeb() {
  if (!SaveModified()) return;
  if (platform::GetSetting(platform::StringSetting::NOME).isEmpty()) {
    m_ui.MessageBox(tr("Impostazioni per il login non definite\n"
                       "selezionare Preferences dal menu Edit per editarle"),
                    platform::MsgIcon::Warning);
    return;
  }
  const QDate today = QDate::currentDate();
  const std::optional<QDate> chosen = m_ui.AskMonth(QDate(today.year(), today.month(), 1).addMonths(-1));
  if (!chosen) return;
  // The import fills a blank month of its own; the open month stays until the
  // page has been read.
  model::CTempex blank;
  for (int d = 1; d <= model::DaysInMonth(chosen->year(), chosen->month()); ++d)
    blank.Add(BlankDay(chosen->year(), chosen->month(), d));
  StartWorker(&CTempex_ZUNKDoc::ImportWebWorker, &blank);
}

void CTempex_ZUNKDoc::OnMonthRefresh() {
  Update(HINT_ALL);
  // A page that broke off leaves the month short; the missing days come back
  // blank. A read that failed before its first day leaves no month to complete.
  const int year = m_month.GetYear();
  const int month = m_month.GetMonth();
  // A month with no days, a month number outside 1 to 12 or a year before 1900 is left as it is.
  if (m_month.GetSize() == 0 || month < 1 || month > 12 || year < 1900) return;
  // Example: a page that broke off after day 20 of a 30-day month gets days 21 to 30 added blank
  // by SetMonth.
  if (m_month.GetSize() < model::DaysInMonth(year, month)) SetMonth(month, year);
}

// The new name comes from the month's own year and month, not from what it was opened as.
void CTempex_ZUNKDoc::OnMonthRename() { SetPathName(GetMonthFilePath(m_month.GetYear(), m_month.GetMonth())); }

// --- Worker slot ----------------------------------------------------------------

bool CTempex_ZUNKDoc::StartWorker(WorkerRoutine routine, const model::CTempex* importMonth) {
  if (routine == nullptr) return false;
  // Only one worker runs: a previous one is stopped and joined first.
  if (m_worker.joinable()) StopWorker();
  m_stopEvent.Reset();
  m_bStopAsked = false;
  m_pfnWorker = routine;
  // The worker works on its own copy; the user's thread keeps m_month for display until a
  // hand-over.
  m_import = importMonth != nullptr ? *importMonth : m_month;
  m_import.m_pfnProgress = m_month.m_pfnProgress;
  m_import.m_pProgressData = m_month.m_pProgressData;
  // The state before the import is kept for the undo step FinishImport records, and for
  // MayReplaceWithImport to read from the worker.
  m_beforeImport = WholeState();
  m_importHandedOver = false;
  m_endEvent.Reset();
  m_bWorkerRunning = true;
  try {
    // The running flag is cleared before the end event is set, so a waiter woken by the event sees
    // the worker as finished.
    m_worker = std::thread([this] {
      m_pfnWorker(*this);
      m_bWorkerRunning = false;
      m_endEvent.Set();
    });
  } catch (const std::system_error&) {
    // If the thread cannot be created, the end event is still set, so WaitForWorker returns at
    // once.
    m_bWorkerRunning = false;
    m_endEvent.Set();
    return false;
  }
  return true;
}

void CTempex_ZUNKDoc::StopWorker() {
  if (!m_worker.joinable()) return;
  // Read before the stop: once stopped, the worker's own hand-over with busyChanged(false) is
  // skipped by OnUserThread, so this function sends it in that case.
  const bool interrupted = m_bWorkerRunning.load();
  m_bStopAsked = true;
  m_stopEvent.Set();
  // A hand-over the worker posted to this thread just before the stop would
  // otherwise wait for us while we wait for the worker: keep serving them.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread()) {
    // Events are served every 20 ms while waiting, with user input left out so the user cannot
    // start anything else meanwhile.
    while (!m_endEvent.WaitFor(std::chrono::milliseconds(20)))
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  m_worker.join();
  // A stopped worker may have left without handing over its end.
  FinishImport();
  if (interrupted) Q_EMIT busyChanged(false);
}

void CTempex_ZUNKDoc::CancelWorker() {
  if (!IsWorkerRunning()) return;
  StopWorker();
  Q_EMIT statusMessage(tr("Import stopped"));
}

void CTempex_ZUNKDoc::FinishImport() {
  if (!m_beforeImport) return;
  // The snapshot is taken out before anything else, so a second call returns at the first test.
  const std::optional<MonthChange::Whole> before = std::exchange(m_beforeImport, std::nullopt);
  // An import that never reached the hand-over changed nothing the user saw and gets no undo step.
  if (!m_importHandedOver) return;
  // Saved, the server's month is the base of a later merge.
  if (m_importMerged && m_importServer)
    SetSaveReason(HistoryReason::Merge, std::exchange(m_importServer, std::nullopt));
  else
    SetSaveReason(HistoryReason::Import, m_month);
  MonthChange change;
  change.label = (m_importMerged ? tr("merge of %1") : tr("import of %1"))
                     .arg(MonthAndYear(m_month.GetMonth(), m_month.GetYear()));
  change.scope = MonthChange::Scope::Month;
  change.wholeBefore = before;
  change.wholeAfter = WholeState();
  m_history.Push(std::move(change));
  Q_EMIT historyChanged();
}

bool CTempex_ZUNKDoc::WaitForWorker(std::chrono::milliseconds timeout) const { return m_endEvent.WaitFor(timeout); }

std::uint32_t CTempex_ZUNKDoc::Progress(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t,
                                        std::int64_t, std::uint32_t, std::uint32_t, void*, void*, void* data) {
  auto* doc = static_cast<CTempex_ZUNKDoc*>(data);
  // A stop turns the next progress report into a cancel for the running transfer.
  if (doc->m_stopEvent.IsSet()) return platform::PROGRESS_CANCEL;
  // Progress goes through WorkerUi, so after a stop the bar is not updated.
  doc->m_workerUi->Progress(totalTransferred, totalSize);
  return platform::PROGRESS_CONTINUE;
}

void CTempex_ZUNKDoc::TellCarriedBalance(const CarriedBalance& c) {
  using Result = CarriedBalance::Result;
  switch (c.result) {
    case Result::Carried: break;
    // A wrong file type is an error; the other results below each pick their own icon.
    case Result::WrongType: m_workerUi->MessageBox(c.why, platform::MsgIcon::Error); break;
    // A first month has no month before it on file: nothing went wrong.
    case Result::NotFound:
      m_workerUi->MessageBox(tr("No balance was carried in from the previous month: ") + c.why + '.',
                             platform::MsgIcon::Information);
      break;
    case Result::Refused: m_workerUi->MessageBox(c.fileError, platform::MsgIcon::Error); break;
    // Another person's balance would follow the user from month to month.
    case Result::OtherPerson:
      m_workerUi->MessageBox(tr("no balance carried: ") + c.why, platform::MsgIcon::Warning);
      break;
  }
}

bool CTempex_ZUNKDoc::MayReplaceWithImport() {
  // Cleared first: only MergeImport sets it, and FinishImport reads it to label and classify the
  // step.
  m_importMerged = false;
  const int year = m_import.GetYear();
  const int month = m_import.GetMonth();
  const QString target = GetMonthFilePath(year, month);
  // The open month as it was when the import began: the user's thread's own
  // is not the worker's to read.
  const model::CTempex& open = m_beforeImport->month;
  const bool openHolds = open.GetYear() == year && open.GetMonth() == month && HoldsUserEntries(open);
  bool fileHolds = false;
  model::CTempex onFile;
  if (QFileInfo::exists(target)) {
    platform::QuietUi quiet;
    // A file that cannot be loaded counts as holding no entries; the quiet interface keeps the
    // load from asking anything.
    fileHolds = model::LoadMonthFile(target, onFile, quiet) == model::MonthFileResult::Ok && HoldsUserEntries(onFile);
  }
  // When neither the open month nor the file holds the user's own entries, nothing can be lost and
  // the import replaces without a question.
  if (!openHolds && !fileHolds) return true;
  const QString name = fileHolds ? QFileInfo(target).fileName() : QFileInfo(m_beforeImport->path).fileName();
  enum { kMerge, kReplace, kCancel };
  // Merge is the default answer and Cancel the escape answer; after a stop WorkerUi gives the
  // escape answer, so a stopped import is cancelled.
  const int answer =
      m_workerUi->AskChoice(tr("%1 holds your own entries (stamps, justifications or typed times).\n"
                               "Merge the imported month into them, or replace them with it?")
                                .arg(name.isEmpty() ? tr("The open month") : name),
                            platform::MsgIcon::Warning, {tr("Merge"), tr("Replace"), tr("Cancel")}, kMerge, kCancel);
  if (answer == kReplace) return true;
  // The open month is merged when it holds entries for this month; otherwise the file's month is.
  // A failed or abandoned merge falls through to the cancel below.
  if (answer == kMerge && MergeImport(openHolds ? open : onFile, target)) return true;
  OnUserThread([this, name] { Q_EMIT statusMessage(tr("Import cancelled: %1 kept").arg(name)); });
  return false;
}

bool CTempex_ZUNKDoc::MergeImport(const model::CTempex& mine, const QString& target) {
  std::optional<model::CTempex> base;
  // The base is the version of the file last saved after an import; without one, or when it cannot
  // be read, the merge is done with no base.
  if (const std::optional<QByteArray> bytes = MonthHistory().MergeBase(target)) {
    model::CTempex read;
    platform::QuietUi quiet;
    if (model::DeserializeMonth(*bytes, read, quiet) == model::MonthFileResult::Ok) base = std::move(read);
  }
  const model::CTempex server = m_import;
  const model::CTempex* basePtr = base ? &*base : nullptr;
  MergeResult merged = MergeMonths(basePtr, mine, server, MergeSide::Mine);
  if (!merged.conflicts.empty()) {
    const std::optional<std::vector<bool>> choices = m_workerUi->AskConflicts(
        tr("Merge of %1").arg(MonthAndYear(server.GetMonth(), server.GetYear())), ConflictQuestions(merged, server));
    // An abandoned question or an answer that does not cover every conflict cancels the merge.
    if (!choices || choices->size() != merged.conflicts.size()) return false;
    // The second merge applies the user's choices to the same three months.
    merged = MergeMonths(basePtr, mine, server, MergeSide::Mine, MergeChoices(merged, *choices));
  }
  const platform::LPPROGRESS_ROUTINE progress = m_import.m_pfnProgress;
  void* const progressData = m_import.m_pProgressData;
  // The merged month arrives without the worker's progress fields; they are put back after the
  // move.
  m_import = std::move(merged.month);
  m_import.m_pfnProgress = progress;
  m_import.m_pProgressData = progressData;
  // The untouched server month is kept, so a save can record it as the base of the next merge.
  m_importServer = server;
  m_importMerged = true;
  return true;
}

// The first hand-over of an imported month: it takes the document's place
// under its own name, the month before it one undo step away.
void CTempex_ZUNKDoc::HandOverImport() {
  WithMonthOnUserThread([this] {
    Q_EMIT monthLayoutReset();
    SetModifiedFlag();
    OnMonthRename();
    // Replacing the file was agreed to already.
    m_bPathOwned = true;
    OnMonthRefresh();
  });
}

bool CTempex_ZUNKDoc::ImportHtml() {
  // The callback runs once the page has been read; returning false refuses the hand-over.
  const ImportedPage imported = ImportPage(m_strHtmlFile, platform::GetSetting(platform::StringSetting::PATH), m_import,
                                           *m_workerUi, *m_workerReview, [this](const CarriedBalance& carried) {
                                             if (!MayReplaceWithImport()) return false;
                                             TellCarriedBalance(carried);
                                             HandOverImport();
                                             return true;
                                           });
  // After a hand-over the month is refreshed once more, so days the page did not reach come back
  // blank.
  if (imported.read && !imported.stopped) WithMonthOnUserThread([this] { OnMonthRefresh(); });
  return imported.read && !imported.stopped;
}

int CTempex_ZUNKDoc::ImportHtmlWorker(CTempex_ZUNKDoc& doc) {
  // Each step touching the document's signals or history runs on the user's thread through
  // OnUserThread.
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(true); });
  doc.ImportHtml();
  doc.OnUserThread([&doc] {
    // FinishImport runs on the user's thread because it reads m_month and pushes to the history.
    doc.FinishImport();
    Q_EMIT doc.busyChanged(false);
  });
  return 0;
}

bool CTempex_ZUNKDoc::ImportWeb() {
  const QString nome = platform::GetSetting(platform::StringSetting::NOME);
  const QString loginName = WebLoginName(nome);
  // The keyring is asked on the user's thread: it may answer through that
  // thread's event loop, and may ask the user to unlock it.
  StoredPassword stored;
  // The password is loaded into a local that WipeOnExit clears on every return path below.
  OnUserThread([&] { stored = LoadPassword(nome, *m_keyring); });
  WipeOnExit wipe(stored.text);
  const QString& password = stored.text;

  CWebPageFile page;
  const PageFetch fetched = FetchMonthPage(loginName, password, m_import.GetMonth(), m_import.GetYear(),
                                           WebService::TimeCard, page, m_import, *m_workerUi);
  // The keyring is told only when the page was fetched.
  if (fetched.result == PageFetch::Result::Fetched) OnUserThread([&] { PasswordAccepted(stored, nome, *m_keyring); });
  // The fetch may leave a progress bar open; it is closed before any message.
  m_workerUi->ProgressEnd();
  switch (fetched.result) {
    case PageFetch::Result::Fetched: break;
    case PageFetch::Result::CannotWrite:
      m_workerUi->MessageBox(tr("cannot write the fetched page to its temporary file: ") + fetched.why,
                             platform::MsgIcon::Error);
      return false;
    case PageFetch::Result::Failed: m_workerUi->MessageBox(fetched.why, platform::MsgIcon::Error); return false;
    case PageFetch::Result::ErrorPage:
      m_workerUi->MessageBox(QString::fromUtf16(kServerRefusedText), platform::MsgIcon::Error);
      return false;
    default: return false;  // the fetch has told the user
  }

  const ImportedPage imported = ImportPage(page.Path(), platform::GetSetting(platform::StringSetting::PATH), m_import,
                                           *m_workerUi, *m_workerReview, [this, &page](const CarriedBalance& carried) {
                                             // The page holds personal data: gone as soon as it is read.
                                             page.Remove();
                                             if (!MayReplaceWithImport()) return false;
                                             TellCarriedBalance(carried);
                                             HandOverImport();
                                             return true;
                                           });
  // Removed again in case the callback never ran; a second remove after the first is expected
  // here.
  page.Remove();
  if (!imported.read || imported.stopped) return false;
  WithMonthOnUserThread([this] { OnMonthRefresh(); });
  // Mailing uses the same password and runs before the wipe at scope end.
  MailPages(loginName, password);
  return true;
}

void CTempex_ZUNKDoc::MailPages(const QString& loginName, const QString& password) {
  const QString server = platform::GetSetting(platform::StringSetting::SERVER);
  const QString mailTo = platform::GetSetting(platform::StringSetting::MAILTO);
  // Without a mail server or a recipient in the settings, mailing is skipped without a word.
  if (server.isEmpty() || mailTo.isEmpty()) return;
  // Findings the user does not want to pass stop the mail, and the window is asked to show them.
  if (!GoOnDespiteFindings(m_import, m_strPathName, CloseStep::Mail, *m_workerUi)) {
    OnUserThread([this] { Q_EMIT findingsToLookAt(); });
    return;
  }
  if (m_workerUi->MessageBox(tr("Send Mail To %1 ?").arg(mailTo), platform::MsgIcon::Question,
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
    // The form body holds the password and is wiped when each pass of the loop ends.
    WipeOnExit wipeBody(body);
    const QString* reply = client.PostForm(body);
    m_workerUi->ProgressEnd();
    // One page that cannot be read stops the whole mail; nothing is sent.
    if (reply == nullptr) {
      m_workerUi->MessageBox(QString::fromLatin1(p.failure), platform::MsgIcon::Error);
      return;
    }
    sender.AddAttachment(LowBytes(*reply), QString::fromLatin1(p.attachment));
  }

  // "Alfa Beta" mails as Beta.Alfa: the words of the login name the other way round.
  const QStringList words = loginName.split(QLatin1Char(' '));
  // A one-word name gives an empty first part, so "Alfa" mails as ".Alfa".
  const QString from = words.value(1) + QLatin1Char('.') + words.value(0);
  OnUserThread([this, mailTo] { Q_EMIT statusMessage(tr("Sending the pages to %1...").arg(mailTo)); });
  if (!sender.Send(mailTo, from)) {
    // The error code is read straight after the failed send, before anything else can change it.
    const std::uint32_t error = platform::GetLastError();
    // A send broken off by a stop is not reported.
    if (!m_stopEvent.IsSet())
      m_workerUi->MessageBox(tr("Error Send Mail: ") + MailFailureWords(sender, error), platform::MsgIcon::Error);
    return;
  }
  OnUserThread([this, mailTo] { Q_EMIT statusMessage(tr("Mail sent to %1").arg(mailTo)); });
}

int CTempex_ZUNKDoc::ImportWebWorker(CTempex_ZUNKDoc& doc) {
  doc.OnUserThread([&doc] { Q_EMIT doc.busyChanged(true); });
  doc.ImportWeb();
  doc.OnUserThread([&doc] {
    doc.FinishImport();
    Q_EMIT doc.busyChanged(false);
  });
  return 0;
}

// --- Cell commits -------------------------------------------------------------------

void CTempex_ZUNKDoc::SetDayStamps(qsizetype d, std::array<QString, 6>& texts, std::array<bool, 6>& errors) {
  // The month is marked modified even when the day index is out of range.
  SetModifiedFlag();
  errors.fill(false);
  if (d < 0 || d >= m_month.GetSize()) return;
  RecordDayChange(d, CommitLabel(d), [&] {
    CDay& day = m_month[d];
    qsizetype n = 0;
    bool lunch = false;
    for (int i = 0; i < 6; ++i) {
      model::CTimbratura stamp;
      // Positions 1, 3 and 5 are parsed with the second argument true. A text that does not parse,
      // or parses to no stamp, is skipped; only a non-empty one is marked.
      if (!stamp.ParseStamp(texts[i], i % 2 == 1) || !stamp.IsSet()) {
        errors[i] = !texts[i].isEmpty();
        continue;
      }
      // Accepted stamps are packed to the front: "8.00", "", "12.30" give the day two stamps, and
      // SetSize drops any left over from before.
      if (n == day.GetSize())
        day.Add(stamp);
      else
        day[n] = stamp;
      ++n;
      const bool lunchExit = stamp.IsExit() && stamp.IsLunch();
      lunch = lunch || lunchExit;
      // The written-back text shows the normalized stamp, with "P " in front of a lunch exit.
      texts[i] = (lunchExit ? QStringLiteral("P ") : QString()) + stamp.Format();
    }
    day.SetSize(n);
    // The lunch flag follows the typed stamps: any lunch exit declares it, and none clears it.
    day.m_bLunchDeclared = lunch ? 1 : 0;
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
    return true;
  });
}

bool CTempex_ZUNKDoc::SetDayFlexTime(const QString& text, qsizetype d) {
  SetModifiedFlag();
  if (d < 0 || d >= m_month.GetSize()) return false;
  bool error = false;
  RecordDayChange(d, CommitLabel(d), [&] {
    CDay& day = m_month[d];
    CMatch match(QStringView(kFlexPattern), 1);
    // When the match's alternative is 1, the time comes from sub-text 2 and the flex is marked
    // manual; otherwise the whole group is parsed and the flex stays computed.
    if (match.Find(text, 0)) {
      if (match.GetAlt(1) == 1) {
        day.m_elast.Parse(match.GetText(1, text, 2));
        day.m_bElastManual = 1;
      } else {
        day.m_elast.Parse(match.GetGroupText(text));
        day.m_bElastManual = 0;
      }
    } else if (!text.isEmpty()) {
      // Text that does not match returns false from the change, so no undo step is recorded and
      // the day keeps its previous flex.
      error = true;
      return false;
    } else {
      // Empty text only clears the manual flag; Compute then decides the flex.
      day.m_bElastManual = 0;
    }
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
    return true;
  });
  return error;
}

void CTempex_ZUNKDoc::SetDayTripTimes(qsizetype d, std::array<QString, 2>& texts, std::array<bool, 2>& errors) {
  SetModifiedFlag();
  errors.fill(false);
  if (d < 0 || d >= m_month.GetSize()) return;
  RecordDayChange(d, CommitLabel(d), [&] {
    CDay& day = m_month[d];
    bool allEmpty = true;
    bool anyError = false;
    for (int i = 0; i < 2; ++i) {
      if (!texts[i].isEmpty()) allEmpty = false;
      CHour t;
      // A time that does not parse keeps its typed text and is marked; the day's stored time for
      // that field stays as it was.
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
      // Two empty fields mean no trip, and neither is marked.
      errors.fill(false);
    } else {
      // Both fields must parse for slot 0 to become a lab trip; otherwise it holds no
      // justification.
      day.m_giustKind[0] = anyError ? model::GIUST_NONE : model::GIUST_TRASFERTA_LAB;
    }
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
    return true;
  });
}

bool CTempex_ZUNKDoc::SetDayTripLunch(const QString& text, qsizetype d) {
  SetModifiedFlag();
  if (d < 0 || d >= m_month.GetSize()) return false;
  bool error = false;
  RecordDayChange(d, CommitLabel(d), [&] {
    CDay& day = m_month[d];
    // The lunch time is stored only on a lab-trip day; on other days a valid text is accepted and
    // changes nothing.
    const bool trip = day.m_giustKind[0] == model::GIUST_TRASFERTA_LAB;
    CMatch match(QStringView(kTripLunchPattern), 1);
    const bool found = match.Find(text, 0) != 0;
    if (found && match.GetAlt(1) == 1) {
      if (trip) day.m_giustTime[0][2].Parse(match.GetText(1, text, 2));
    } else if (found || text.isEmpty()) {
      if (trip) day.m_giustTime[0][2] = CHour();
    } else {
      // Unmatched non-empty text records no undo step, and the caller marks the cell.
      error = true;
      return false;
    }
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
    return true;
  });
  return error;
}

namespace {

// Answers true only for non-empty text that gives no time. The target gets the parsed value each
// time, unset on failure or empty text, and a good text is rewritten in its normalized form.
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
  bool error = false;
  // A label set by CommitSheetCell names the step after what was typed; a direct call uses the
  // field's own label.
  RecordFieldsChange(m_pendingLabel.isEmpty() ? tr("the balance carried in") : m_pendingLabel, [&] {
    error = CommitHour(text, m_month.m_saldoPrec);
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
  });
  return error;
}

bool CTempex_ZUNKDoc::SetOvertime(QString& text) {
  SetModifiedFlag();
  bool error = false;
  RecordFieldsChange(m_pendingLabel.isEmpty() ? tr("the overtime") : m_pendingLabel, [&] {
    error = CommitHour(text, m_month.m_straordinario);
    m_month.Compute();
    Update(HINT_KEEP_TYPED);
  });
  return error;
}

bool CTempex_ZUNKDoc::CommitMonthYear(const QString& monthText, const QString& yearText) {
  const int month = SheetMonthNumber(monthText);
  // SheetMonthNumber gives 0 for a name it does not know; either refusal leaves the month
  // untouched, with no undo step.
  const std::optional<int> typedYear = ReadYear(yearText);
  if (month == 0 || !typedYear) return false;
  // The 1970 floor matches the one SetMonth applies.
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
  RecordMonthChange(tr("the month changed to %1").arg(MonthAndYear(month, year)), [&] { SetMonth(month, year); });
  return true;
}

void CTempex_ZUNKDoc::CommitName(const QString& text) {
  RecordFieldsChange(m_pendingLabel.isEmpty() ? tr("the name") : m_pendingLabel, [&] {
    m_month.m_strNome = text;
    Update(HINT_KEEP_TYPED);
  });
  // The name is saved with the month: a typed name must not be lost unasked.
  SetModifiedFlag();
  // What follows the month (the month check) hears of the name too.
  Update(HINT_KEEP_TYPED);
}

// --- Undo and redo ------------------------------------------------------------------

QString CTempex_ZUNKDoc::DayName(qsizetype d) const {
  model::LocalDate date;
  // Example: day 5 of March gives "5 March"; an out-of-range index or an unresolvable date gives
  // an empty name.
  if (d < 0 || d >= m_month.GetSize() || !model::GetLocalDate(m_month[d].m_date, date)) return QString();
  return QStringLiteral("%1 %2").arg(date.day).arg(QLocale::c().monthName(date.month));
}

QString CTempex_ZUNKDoc::CommitLabel(qsizetype d) const {
  return m_pendingLabel.isEmpty() ? tr("typing on %1").arg(DayName(d)) : m_pendingLabel;
}

// The snapshot restored by a month-scope step: the month, its name, ownership, and the reason and
// server copy for the next save.
MonthChange::Whole CTempex_ZUNKDoc::WholeState() const {
  return {m_month, m_strPathName, m_bPathOwned, m_saveReason, m_saveServer};
}

void CTempex_ZUNKDoc::RecordDayChange(qsizetype d, const QString& label, const std::function<bool()>& change) {
  MonthChange c;
  c.label = label;
  c.scope = MonthChange::Scope::Day;
  c.day = d;
  // The caller must pass an index inside the month; the day is copied before the change.
  c.dayBefore = m_month[d];
  // A change that refuses its input records no step.
  if (!change()) return;
  c.dayAfter = m_month[d];
  m_history.Push(std::move(c));
  Q_EMIT historyChanged();
}

void CTempex_ZUNKDoc::RecordFieldsChange(const QString& label, const std::function<void()>& change) {
  MonthChange c;
  c.label = label;
  c.scope = MonthChange::Scope::Fields;
  // Only the name and the two balances are captured; a step is pushed even when the change leaves
  // them equal.
  c.fieldsBefore = {m_month.m_strNome, m_month.m_saldoPrec, m_month.m_straordinario};
  change();
  c.fieldsAfter = {m_month.m_strNome, m_month.m_saldoPrec, m_month.m_straordinario};
  m_history.Push(std::move(c));
  Q_EMIT historyChanged();
}

void CTempex_ZUNKDoc::RecordMonthChange(const QString& label, const std::function<void()>& change) {
  MonthChange c;
  c.label = label;
  c.scope = MonthChange::Scope::Month;
  c.wholeBefore = WholeState();
  change();
  // The flag is set before the after-snapshot, so undoing this step goes through the same
  // clean-mark check as any other.
  SetModifiedFlag();
  c.wholeAfter = WholeState();
  m_history.Push(std::move(c));
  Q_EMIT historyChanged();
}

// While a worker runs, the import owns the month and its end becomes a step of its own, so undo
// and redo wait for it.
bool CTempex_ZUNKDoc::CanUndo() const { return m_history.CanUndo() && !IsWorkerRunning(); }
bool CTempex_ZUNKDoc::CanRedo() const { return m_history.CanRedo() && !IsWorkerRunning(); }
QString CTempex_ZUNKDoc::UndoLabel() const { return m_history.CanUndo() ? m_history.NextUndo().label : QString(); }
QString CTempex_ZUNKDoc::RedoLabel() const { return m_history.CanRedo() ? m_history.NextRedo().label : QString(); }

// The step is taken, and the change copied, before it is applied: the views'
// refresh may record a change of its own (an open editor commits first), and a
// new change drops what is undone, the change being applied among it.
void CTempex_ZUNKDoc::Undo() {
  if (!CanUndo()) return;
  const MonthChange change = m_history.NextUndo();
  m_history.StepBack();
  Apply(change, true);
  // The modified flag follows the clean mark: undoing back to the saved state clears it.
  SetModifiedFlag(!m_history.IsClean());
  Q_EMIT historyChanged();
}

void CTempex_ZUNKDoc::Redo() {
  if (!CanRedo()) return;
  const MonthChange change = m_history.NextRedo();
  m_history.StepForward();
  Apply(change, false);
  SetModifiedFlag(!m_history.IsClean());
  Q_EMIT historyChanged();
}

void CTempex_ZUNKDoc::Apply(const MonthChange& change, bool undo) {
  switch (change.scope) {
    case MonthChange::Scope::Day: {
      const std::optional<CDay>& day = undo ? change.dayBefore : change.dayAfter;
      // Day steps whose index no longer exists in the month are skipped; the totals are recomputed
      // anyway.
      if (day && change.day >= 0 && change.day < m_month.GetSize()) m_month[change.day] = *day;
      m_month.Compute();
      break;
    }
    case MonthChange::Scope::Fields: {
      const MonthChange::Fields& f = undo ? change.fieldsBefore : change.fieldsAfter;
      m_month.m_strNome = f.nome;
      m_month.m_saldoPrec = f.saldoPrec;
      m_month.m_straordinario = f.straordinario;
      m_month.Compute();
      break;
    }
    case MonthChange::Scope::Month: {
      const std::optional<MonthChange::Whole>& whole = undo ? change.wholeBefore : change.wholeAfter;
      if (!whole) break;
      const platform::LPPROGRESS_ROUTINE progress = m_month.m_pfnProgress;
      void* const progressData = m_month.m_pProgressData;
      // The progress fields of the stored month are not the document's; they are restored after
      // the copy.
      m_month = whole->month;
      m_month.m_pfnProgress = progress;
      m_month.m_pProgressData = progressData;
      SetPathName(whole->path);
      // Set after SetPathName, which clears ownership whenever the name changes.
      m_bPathOwned = whole->pathOwned;
      SetSaveReason(whole->saveReason, whole->saveServer);
      Q_EMIT monthLayoutReset();
      break;
    }
  }
  Update(HINT_ALL);
}

// --- Recovery -----------------------------------------------------------------------

void CTempex_ZUNKDoc::EnableRecovery(const RecoveryStore* store) {
  m_recovery = store;
  // Single-shot, so each change restarts the wait and a copy is written once changes pause for
  // kAutosaveDelay.
  m_autosave.setSingleShot(true);
  m_autosave.setInterval(kAutosaveDelay);
  // Changes made before recovery was enabled still get a copy.
  if (m_bModified && m_recovery != nullptr) m_autosave.start();
}

void CTempex_ZUNKDoc::WriteRecoveryCopy() {
  m_autosave.stop();
  // An import owns the month until it ends; its end is a change of its own.
  if (m_recovery == nullptr || !m_bModified || IsWorkerRunning()) return;
  QString why;
  if (m_recovery->Write(m_strPathName, m_month, &why)) {
    // The name is remembered, so a later rename or discard removes the copy written under it.
    m_recoveryFile = m_strPathName;
  } else {
    // No copy is a loss only after a crash; the user is not kept from working.
    Q_EMIT statusMessage(tr("No recovery copy: %1").arg(why));
  }
}

void CTempex_ZUNKDoc::DiscardRecoveryCopy() {
  m_autosave.stop();
  if (m_recovery == nullptr) return;
  // The copy is removed under the name it was written with, or under the current name when none
  // was written.
  m_recovery->Remove(m_recoveryFile.isNull() ? m_strPathName : m_recoveryFile);
  m_recoveryFile = QString();
}

bool CTempex_ZUNKDoc::Recover(const RecoveryStore::Copy& copy) {
  if (m_recovery == nullptr) return false;
  model::CTempex recovered;
  QString why;
  if (!m_recovery->Load(copy, recovered, &why)) {
    m_ui.MessageBox(why, platform::MsgIcon::Error);
    return false;
  }
  // When the month's file still exists it is opened first, so undoing the recovery returns to the
  // file's contents.
  if (!copy.monthFile.isEmpty() && QFileInfo::exists(copy.monthFile)) {
    if (!OnOpenDocument(copy.monthFile)) return false;
  } else {
    // Without a file the month starts clean under the copy's name, with no history behind it.
    m_history.Clear();
    SetPathName(copy.monthFile);
    SetModifiedFlag(false);
    m_history.MarkClean();
  }
  // The recovered changes become one undo step and leave the document modified.
  ReplaceMonth(recovered, tr("recovered changes"), HistoryReason::Recover);
  // Set after ReplaceMonth, so the copy is removed under this name at the next save or discard.
  m_recoveryFile = copy.monthFile;
  return true;
}

QString CTempex_ZUNKDoc::TypingLabel(int row, int column, const QString& typed) const {
  const qsizetype d = RoleAt(row, column).day;
  // Cells that belong to no day name only the typed text.
  return d >= 0 ? tr("typing %1 on %2").arg(typed, DayName(d)) : tr("typing %1").arg(typed);
}

std::vector<CTempex_ZUNKDoc::CellWrite> CTempex_ZUNKDoc::CommitSheetCell(int row, int column,
                                                                         const CellText& cellText) {
  using namespace sheet;
  const SheetCellRole cell = RoleAt(row, column);
  const qsizetype d = cell.day;
  std::vector<CellWrite> writes;
  // The undo step names what was typed, and where.
  m_pendingLabel = TypingLabel(row, column, cellText(row, column));
  struct ClearLabel {
    QString& label;
    // Clears the label on every return, so a later direct call does not reuse this label.
    ~ClearLabel() { label.clear(); }
  } clearLabel{m_pendingLabel};
  // A row past the month's end (31 in a 30-day month) holds no day: what is
  // typed there is kept nowhere, and the cell shows so instead of looking taken.
  if (d >= 0 && d >= m_month.GetSize()) {
    // The write clears the typed text and sets no mark.
    writes.push_back({row, column, QString(), std::nullopt, std::nullopt});
    return writes;
  }
  // Each write gives the row, the column, the text to show (nullopt keeps what is there), the
  // background mark and a third optional value.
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
        // On success both the month and year cells are cleared of marks; a refusal marks only the
        // cell that was typed.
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
      // All six stamp cells of the row are committed together and written back as a group,
      // normalized or marked.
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
      // Nothing is written back on success, so the typed text stays.
      if (SetDayTripLunch(cellText(row, column), d)) writes.push_back({row, column, std::nullopt, SHEET_RED, {}});
      break;
    case SheetRole::PreviousBalance: {
      QString text = cellText(row, column);
      const bool error = SetPreviousBalance(text);
      // Only a refused balance sets the third value, to black.
      writes.push_back({row, column, text, mark(error), error ? std::optional(SHEET_BLACK) : std::nullopt});
      break;
    }
    case SheetRole::Overtime: {
      QString text = cellText(row, column);
      const bool error = SetOvertime(text);
      writes.push_back({row, column, text, mark(error), std::nullopt});
      break;
    }
    // A name is always accepted and writes nothing back.
    case SheetRole::Name: CommitName(cellText(row, column)); break;
    default: break;
  }
  return writes;
}

// --- Printed forms ------------------------------------------------------------------

const QString& CTempex_ZUNKDoc::GetPrintField(int row, PrintField field) {
  // Every call returns this one member: a caller must copy the text before the next call replaces
  // it.
  m_strPrintField.clear();
  // An out-of-range row or field gives an empty text.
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
    // A missing stamp is listed only when its slot holds at least one time.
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
      // These four fields share their values with the justification kinds, so the field is looked
      // up as a kind.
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
      // The four totals share one order with their kinds, so the offset from the first total picks
      // the kind.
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
      // Example: 3 lab-trip days print "60"; with none the field stays empty.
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
