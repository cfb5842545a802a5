#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/monthhistory.h"
#include "app/monthmerge.h"
#include "app/monthsheet.h"
#include "app/printfield.h"
#include "app/recovery.h"
#include "app/undohistory.h"
#include "model/chour.h"
#include "model/ctempex.h"
#include "platform/event.h"

namespace model {
class IReviewHost;
}
namespace app {
struct CarriedBalance;
}
namespace platform {
class Keyring;
class UserInterface;
}  // namespace platform

namespace app {

class CTempex_ZUNKDoc;

// A worker routine: runs on the document's worker thread and answers its exit code.
using WorkerRoutine = int (*)(CTempex_ZUNKDoc& doc);

// The program's one document: the month, its file, the modified flag, the worker
// slot of the imports, and every operation that changes the month. No window:
// the window, the command line and the tests drive the same operations.
//
// Users are asked through the user-interface service (message boxes, the month,
// files) and the review host (the justification dialog); both may be called from
// the worker thread, and the window's implementations block the worker until the
// user answers on the GUI thread.
//
// Views follow the document through its signals, and read the month only
// through Month(); nothing outside changes it but the operations below.
//
// An import works on a month of its own on the worker thread. The document's
// month belongs to the user's thread: the worker hands its month over (and
// takes the document's back) only inside a call through the user-thread
// runner, while it waits, so the two threads never touch one month at once.
// Without a runner those calls run at once on the calling thread.
//
// While a worker runs the window disables the commands that change the month
// (IsWorkerRunning) and the grid ignores input (busyChanged). A stop never
// kills the worker: the page reader and the HTTP client ask the month's
// progress routine between pieces, which answers "cancel" once a stop is
// asked, and StopWorker waits for the routine to return. From the moment a
// stop is asked the worker asks the user nothing more.
class CTempex_ZUNKDoc : public QObject {
  Q_OBJECT

 public:
  CTempex_ZUNKDoc(platform::UserInterface& ui, model::IReviewHost& review, QObject* parent = nullptr);
  ~CTempex_ZUNKDoc() override;
  CTempex_ZUNKDoc(const CTempex_ZUNKDoc&) = delete;
  CTempex_ZUNKDoc& operator=(const CTempex_ZUNKDoc&) = delete;

  // The month as it stands: for reading only (the views, printing, the year
  // overview). On the user's thread; a worker hands its month over through
  // the user-thread runner.
  const model::CTempex& Month() const { return m_month; }

  // --- The file and the modified flag -------------------------------------
  const QString& GetPathName() const { return m_strPathName; }
  // Names the month's file. A name other than the one the month was read from
  // or last written to is not the month's own yet: the first save there asks
  // before it replaces a file (IsPathOwned).
  void SetPathName(const QString& path);
  bool IsPathOwned() const { return m_bPathOwned; }
  // The file-name part of the path, or "Untitled" without one.
  QString GetTitle() const;
  // Only the window keeps a recent-files list, and turns this on; a document of
  // the command line or of a print job leaves the list alone.
  void KeepRecentFiles(bool keep) { m_bKeepRecent = keep; }
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true);

  // Runs work on the user's thread and returns when it is done. The window
  // installs a blocking queued call to the GUI thread; the default runs it at once.
  // Once a stop is asked, a worker hands nothing more over through the runner
  // (the user's thread may be the one waiting for it to end).
  using UserThreadRunner = std::function<void(const std::function<void()>&)>;
  void SetUserThreadRunner(UserThreadRunner runner);

  // Where Import Web finds the password besides the protected file: the
  // desktop's keyring unless replaced (tests). Asked on the user's thread.
  void SetKeyring(std::unique_ptr<platform::Keyring> keyring);

  // "<PATH>/<year>_<mm>.tpx", or "<year>_<mm>.tpx" with PATH empty: the name a
  // new month and a month change give the document.
  static QString GetMonthFileName(int year, int month);
  // PATH and "<year>_<mm>.tpx" joined without doubling a separator: the name of
  // an imported month and of the month a balance is carried from.
  static QString GetMonthFilePath(int year, int month);

  // --- Document commands ---------------------------------------------------
  // A blank month: asks the month (proposing the first of the previous month)
  // and builds it with NewMonth, one undoable change. When that month's file
  // exists, offers to open it instead. False when the question was cancelled:
  // nothing changed.
  bool OnNewDocument();
  // The blank month of year and month (1-12): the path is the month's file name,
  // every day dated, Monday-Thursday with 4:00 of absence to justify, Friday
  // 2:00, the weekend none. Not computed. year >= 1900, month 1-12, or
  // platform::InvalidArgumentException.
  void NewMonth(int year, int month);
  // Reads the month file; the month is unchanged when the file is refused (the
  // user is told why). The undo history starts afresh.
  bool OnOpenDocument(const QString& path);
  // Writes the month atomically to path and records the version in the
  // month's history; clears the modified flag on success, says why on
  // failure (and, after a save, when the history could not be written).
  bool OnSaveDocument(const QString& path);
  // The reason the next save records in the history, "save" unless said
  // otherwise: a command's own ("new", "set"), or what brought the month in
  // ("import", "merge", "restore", "recover"), with the server's month an
  // import or merge was built from. A save goes back to "save".
  void SetSaveReason(HistoryReason reason, std::optional<model::CTempex> server = std::nullopt);
  HistoryReason SaveReason() const { return m_saveReason; }
  // Save: in place when the month has a file name, asking first when that file
  // exists but is not the month's own ("... already exists. Replace it?",
  // default No); Save As without a name, or with a bare name while PATH is
  // empty (starting in the documents folder, then offering that folder as
  // PATH). False when nothing was saved: refused, cancelled or failed.
  bool DoSave();
  // Save As: asks for a file (starting on the document's path) and saves there.
  bool DoSaveAs();
  bool DoSaveAs(const QString& initial);
  // When the month is modified, asks "Save changes to %s?": Yes saves (DoSave)
  // and goes on only when that saved; No drops the changes (and their
  // recovery copy); Cancel answers false. The caller's command stops on false.
  bool SaveModified();

  // The month number 1-12 and year of the sheet's header: every day re-dated,
  // missing days added, days past the month's end dropped; stamps and
  // justifications stay. A day that moves to another date loses what the
  // server said of its old date (holiday, error mark, the server's
  // justification and its three cells) and owes what a blank day of its new
  // weekday owes. A year below 1970 means 1970.
  void SetMonth(int month, int year);
  // The month as a whole replaced (a month read elsewhere, brought back): the
  // path stays, the counters are worked out, the views refilled, the document
  // modified; one undoable change named label. Not computed: the month shows
  // as it was stored. A reason, when given, is what its next save records.
  void ReplaceMonth(const model::CTempex& month, const QString& label = {},
                    std::optional<HistoryReason> reason = std::nullopt);
  // A version of the month file's history brought back as one undoable
  // change (ReplaceMonth); its next save is recorded as "restore". False,
  // with the user told why, for an unknown or unreadable version.
  bool RestoreVersion(const QString& id);
  // Computes the month and refreshes the views but for the typed stamp and
  // trip cells (what printing does first).
  void Recompute();

  // The justification dialog for slot 0-2 of day d; does nothing for a day
  // outside the month and for the third slot of a weekday holiday unless it holds
  // the holiday.
  void EditGiust(int slot, qsizetype day);
  // The balance carried out of the month file at path; false (and the user told
  // why) when the file is missing, foreign or damaged.
  bool ReadPreviousBalance(const QString& path, model::CHour& out);

  // Import HTML: asks to save changes, asks for a page, names the month after the
  // page and reads it on the worker.
  void OnImportHtml();
  // Import Web: asks to save changes, checks NOME, asks the month and fetches it
  // on the worker; mails the pages when SERVER and MAILTO are set.
  void OnImportWeb();
  // The internal refresh and rename: views refilled (and a partly read month
  // completed with blank days); the document named after its month in PATH.
  void OnMonthRefresh();
  void OnMonthRename();

  // --- Undo and redo --------------------------------------------------------
  // Every change of the month above is one step; opening a file starts the
  // history afresh. Going back to the state last saved clears the modified mark.
  bool CanUndo() const;
  bool CanRedo() const;
  // What the step would undo or redo: "typing 8.30 on 4 April".
  QString UndoLabel() const;
  QString RedoLabel() const;
  // The name of the step that committing typed into the cell would make.
  QString TypingLabel(int row, int column, const QString& typed) const;
  void Undo();
  void Redo();

  // --- Recovery -------------------------------------------------------------
  // From now on a copy of the month with unsaved changes is written to store
  // within two seconds of each change (never to the user's file); a save, or
  // changes dropped at the save question, remove it.
  void EnableRecovery(const RecoveryStore* store);
  static constexpr std::chrono::milliseconds kAutosaveDelay{2000};
  // Writes the copy now, when there are unsaved changes (what the timer does).
  void WriteRecoveryCopy();
  // Brings a recovery copy back: the month file it belongs to opened (or the
  // name taken, for a month never saved), then the copy's month shown,
  // modified. False, with the user told why, for a copy that does not read
  // back whole; it is then kept aside, never loaded.
  bool Recover(const RecoveryStore::Copy& copy);
  // Drops the copy of the month's unsaved changes.
  void DiscardRecoveryCopy();

  // --- The worker slot ------------------------------------------------------
  // Starts routine on a thread of the document, stopping a previous worker
  // first. The worker's month starts as importMonth, else as the document's.
  bool StartWorker(WorkerRoutine routine, const model::CTempex* importMonth = nullptr);
  // Asks the worker to stop and waits until it has returned.
  void StopWorker();
  bool IsWorkerRunning() const { return m_bWorkerRunning.load(); }
  // Stops a running import on the user's demand: the worker ends within a
  // second, the month stays as the import left it (as before it, when nothing
  // was handed over yet), and the status says the import was stopped.
  void CancelWorker();
  // True once StopWorker has been called for the running worker.
  bool IsStopRequested() const { return m_stopEvent.IsSet(); }
  // Waits for the running worker to end by itself; true when it ended in time.
  bool WaitForWorker(std::chrono::milliseconds timeout) const;

  static int ImportHtmlWorker(CTempex_ZUNKDoc& doc);
  static int ImportWebWorker(CTempex_ZUNKDoc& doc);

  // --- The cell commits of the month sheet ---------------------------------
  // Each marks the document modified, reads the typed texts, stores what is
  // valid, recomputes and refreshes the views with HINT_KEEP_TYPED. A text that
  // is refused sets its error flag (the cell turns red) and stores nothing. A day
  // index outside the month changes nothing more.
  //
  // The six stamp columns: entries in 0, 2, 4, exits in 1, 3, 5 ("8.30",
  // "P 13:00" for the exit to lunch); texts come back as the sheet shows them.
  void SetDayStamps(qsizetype day, std::array<QString, 6>& texts, std::array<bool, 6>& errors);
  // "1:15" (recomputed) or "* 1:15" (kept as typed). Answers the error flag.
  bool SetDayFlexTime(const QString& text, qsizetype day);
  // The trip's start and end; both empty removes the trip.
  void SetDayTripTimes(qsizetype day, std::array<QString, 2>& texts, std::array<bool, 2>& errors);
  // "T 0:45" on a trip day: the trip's lunch. Answers the error flag.
  bool SetDayTripLunch(const QString& text, qsizetype day);
  // The carried-in balance and the overtime; the text comes back normalised.
  bool SetPreviousBalance(QString& text);
  bool SetOvertime(QString& text);
  // The month and year cells: a month name "Gennaio" ... "Dicembre" and a year.
  // A name that is no month, or a year the calendar cannot hold, is refused
  // (false) and leaves the month as it was; otherwise SetMonth.
  bool CommitMonthYear(const QString& monthText, const QString& yearText);
  // The name cell; the views refresh as after any other commit.
  void CommitName(const QString& text);

  // A cell of the month sheet committed as the window's grid commits it: the
  // cell's role (app/sheetlayout.h) picks the operation above, cellText gives
  // the typed texts of the cells the operation reads (a day's six stamps, its
  // two trip times, the month and the year), and the answer lists what the
  // commit writes back into those cells: the text in normal form, a red
  // background for a refused text and white for an accepted one. The views
  // have been refreshed (hint 1) before the answer. A cell that takes no typing
  // answers nothing.
  struct CellWrite {
    int row = 0;
    int column = 0;
    std::optional<QString> text;
    std::optional<SheetColor> background;
    std::optional<SheetColor> textColor;
  };
  using CellText = std::function<QString(int row, int column)>;
  std::vector<CellWrite> CommitSheetCell(int row, int column, const CellText& cellText);

  // --- Printed forms --------------------------------------------------------
  // The variable text of the printed forms for day row r (0-based); empty for
  // a row at or past the month's end or a field past the last. The text stays
  // valid until the next call.
  const QString& GetPrintField(int row, PrintField field);

  QString m_strHtmlFile;  // the page Import HTML reads

 Q_SIGNALS:
  // The undo history changed: what Undo and Redo would do.
  void historyChanged();
  // A word for the status bar: a mail sent, an import stopped.
  void statusMessage(const QString& text);
  // Refill the views: HINT_ALL or HINT_KEEP_TYPED (app/monthsheet.h).
  void updateAllViews(int hint);
  // A new month begins: the grid goes back to its month layout.
  void monthLayoutReset();
  void pathNameChanged(const QString& path);
  // A file opened or saved went to the top of the recent files.
  void recentFilesChanged();
  void modifiedChanged(bool modified);
  // A worker runs: the grid ignores input until it ends.
  void busyChanged(bool busy);
  // The user chose to look at the month check's findings before the pages
  // were mailed.
  void findingsToLookAt();

 private:
  class WorkerUi;
  class WorkerReview;

  void OnUserThread(const std::function<void()>& work);
  // work on the user's thread with the worker's month handed to the document
  // first and taken back after, so the views show the import as it stands and
  // what the document changed (a short month completed) goes on with the worker.
  void WithMonthOnUserThread(const std::function<void()>& work);
  void Update(int hint);
  void TellCarriedBalance(const CarriedBalance& carried);
  // Whether the import may go on over the month file it writes (and the open
  // month, when it is that month): when either holds the user's work, asks
  // Merge (the default), Replace or Cancel. Merge merges the worker's month
  // into the user's (MergeImport) and goes on with the merged month.
  bool MayReplaceWithImport();
  // The conflicts, when there are any, go to the user side by side; false
  // when the user cancelled them.
  bool MergeImport(const model::CTempex& mine, const QString& target);
  void FinishImport();
  // Records a change: state before, the operation, state after, one step.
  // change answers false when it changed nothing (a refused text).
  void RecordDayChange(qsizetype day, const QString& label, const std::function<bool()>& change);
  void RecordFieldsChange(const QString& label, const std::function<void()>& change);
  void RecordMonthChange(const QString& label, const std::function<void()>& change);
  MonthChange::Whole WholeState() const;
  void Apply(const MonthChange& change, bool undo);
  void Changed();
  QString DayName(qsizetype day) const;
  QString CommitLabel(qsizetype day) const;
  void HandOverImport();
  bool ImportHtml();
  bool ImportWeb();
  void MailPages(const QString& loginName, const QString& password);
  static std::uint32_t Progress(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t streamSize,
                                std::int64_t streamTransferred, std::uint32_t streamNumber, std::uint32_t reason,
                                void* source, void* destination, void* data);

  model::CTempex m_month;   // the user's thread's
  model::CTempex m_import;  // the worker's, while an import runs
  platform::UserInterface& m_ui;
  model::IReviewHost& m_review;
  std::unique_ptr<WorkerUi> m_workerUi;          // m_ui, silent once a stop is asked
  std::unique_ptr<WorkerReview> m_workerReview;  // m_review, ends the pass once a stop is asked
  QString m_strPathName;
  bool m_bPathOwned = false;
  bool m_bModified = false;
  UndoHistory m_history;
  QString m_pendingLabel;  // a commit's own name for the change it makes
  const RecoveryStore* m_recovery = nullptr;
  QString m_recoveryFile;  // the month file the written recovery copy belongs to
  QTimer m_autosave;
  // An import is one undoable change: the month before it, and whether it was
  // handed over at all.
  std::optional<MonthChange::Whole> m_beforeImport;
  bool m_importHandedOver = false;
  bool m_importMerged = false;                   // the import merged into the user's month
  std::optional<model::CTempex> m_importServer;  // ... and the server's month it took in
  bool m_bKeepRecent = false;
  HistoryReason m_saveReason = HistoryReason::Save;
  std::optional<model::CTempex> m_saveServer;  // the base a save after an import or merge records
  UserThreadRunner m_runner;
  std::unique_ptr<platform::Keyring> m_keyring;
  QString m_strPrintField;

  // The worker slot.
  std::thread m_worker;
  WorkerRoutine m_pfnWorker = nullptr;
  platform::ManualResetEvent m_stopEvent;
  std::atomic<bool> m_bStopAsked{false};  // the stop event as the mail sender watches it
  platform::ManualResetEvent m_endEvent{true};
  std::atomic<bool> m_bWorkerRunning{false};
};

}  // namespace app
