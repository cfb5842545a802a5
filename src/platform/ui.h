#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answers keep the numbers users' scripts and the rest of the code know.
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// One conflict of a merge as the user decides it: what the user's month, the
// server's and the base hold, each as lines a person reads.
struct ConflictQuestion {
  QString label;               // "5 March", "the month"
  QString mine, server, base;  // base empty: there was none
  bool takeServer = false;     // the proposed choice
};

// Every question to the user goes through this service, from whatever thread
// asks it: the window's implementation marshals to the GUI thread and blocks the
// caller until the user answers, the command line prints to standard error and
// answers without asking, and tests answer from a script and keep what was
// asked. The justification dialog is not here: it belongs to the model and runs
// through model::IReviewHost, which the window implements beside this service.
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // defaultAnswer (IDYES, IDNO, ...) is the button Enter presses, and what
  // a service that cannot ask answers; 0 leaves the usual one (OK, Yes).
  int MessageBox(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok, int defaultAnswer = 0) {
    return ShowMessageBox(text, icon, buttons, defaultAnswer);
  }

  // The month of a new month record. `proposed` is the date the question starts
  // on (the first of the previous month). The answer is the chosen date, or none
  // when the user closed the question without choosing.
  std::optional<QDate> AskMonth(const QDate& proposed) { return ShowMonthQuestion(proposed); }

  // A file to open or to save. `filter` is in Qt's form, "Cartellino file
  // (*.htm);;All File (*.*)"; `defaultSuffix` ("htm", no dot) is added to a name
  // typed without one; `initial` is the folder or file the choice starts on. The
  // answer is the chosen path, or an empty text when the user cancelled.
  QString AskOpenFileName(const QString& title, const QString& filter, const QString& defaultSuffix,
                          const QString& initial = {}) {
    return ShowFileQuestion(FileQuestion::Open, title, filter, defaultSuffix, initial);
  }
  QString AskSaveFileName(const QString& title, const QString& filter, const QString& defaultSuffix,
                          const QString& initial = {}) {
    return ShowFileQuestion(FileQuestion::Save, title, filter, defaultSuffix, initial);
  }

  // A folder, starting on `initial` (the current directory when empty). With a
  // `requiredFile`, only a folder that holds a file of that name can be chosen.
  // The answer is the folder, or an empty text when the user cancelled.
  QString AskFolder(const QString& title, const QString& initial, const QString& requiredFile = {}) {
    return ShowFolderQuestion(title, initial, requiredFile);
  }

  // A question with buttons of its own ("Merge", "Replace", "Cancel"): the
  // index of the button chosen. defaultIndex is the button Enter presses and
  // what a service that cannot ask answers; escapeIndex what closing answers.
  int AskChoice(const QString& text, MsgIcon icon, const QStringList& buttons, int defaultIndex, int escapeIndex) {
    return ShowChoice(text, icon, buttons, defaultIndex, escapeIndex);
  }

  // The conflicts of a merge side by side, a choice for each: the answer
  // says for each conflict whether the server's side is taken, or nullopt
  // when the user cancelled. A service that cannot ask answers the proposed
  // choices.
  std::optional<std::vector<bool>> AskConflicts(const QString& title, const std::vector<ConflictQuestion>& conflicts) {
    return ShowConflicts(title, conflicts);
  }

  // Progress of a long piece of work (a page read, a download): `done` of
  // `total` units, total 0 when unknown. ProgressEnd hides the indicator. Both
  // may be called from any thread and never block for long.
  void Progress(std::int64_t done, std::int64_t total) { ShowProgress(done, total); }
  void ProgressEnd() { ShowProgress(-1, -1); }

 protected:
  enum class FileQuestion { Open, Save };

  virtual int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultAnswer) = 0;
  // A service that cannot ask these questions leaves them unanswered: no
  // month, no file, no folder, and progress goes unseen.
  virtual std::optional<QDate> ShowMonthQuestion(const QDate&) { return std::nullopt; }
  virtual QString ShowFileQuestion(FileQuestion, const QString&, const QString&, const QString&, const QString&) {
    return {};
  }
  virtual QString ShowFolderQuestion(const QString&, const QString&, const QString&) { return {}; }
  // done and total -1: the work has ended.
  virtual void ShowProgress(std::int64_t, std::int64_t) {}
  virtual int ShowChoice(const QString&, MsgIcon, const QStringList&, int defaultIndex, int) { return defaultIndex; }
  virtual std::optional<std::vector<bool>> ShowConflicts(const QString&, const std::vector<ConflictQuestion>& c) {
    std::vector<bool> proposed;
    for (const ConflictQuestion& q : c) proposed.push_back(q.takeServer);
    return proposed;
  }
};

// For terminals and scripts: writes "tempex: <text>" to standard error and gives
// the answer a person at a dialog would most likely choose without reading
// (the default button, else OK, Yes), so a command never hangs waiting for
// input nobody sees. Questions
// that need a choice (month, file, folder) are answered as cancelled: the
// command line passes those on its own command line instead. Progress is not
// shown.
class ConsoleUi final : public UserInterface {
 public:
  // Each message starts with "<prefix>: ", the command's own ("tempex fetch").
  explicit ConsoleUi(QString prefix = QStringLiteral("tempex")) : m_prefix(std::move(prefix)) {}

 private:
  QString m_prefix;

 protected:
  int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultAnswer) override;
  std::optional<QDate> ShowMonthQuestion(const QDate& proposed) override;
  QString ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter, const QString& defaultSuffix,
                           const QString& initial) override;
  QString ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;
};

// For code that must not ask: tells nobody and gives the answer ConsoleUi
// gives (OK, Yes; no month, file or folder). The first message it was told is
// kept, for a caller that reports it in its own words.
class QuietUi final : public UserInterface {
 public:
  const QString& FirstMessage() const { return m_first; }

 protected:
  int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultAnswer) override;

 private:
  QString m_first;
};

// For tests: records each question and answers from a queue of its kind. With
// the queue empty a message box answers its default button, else OK for
// Ok/OkCancel boxes and Yes otherwise, the month question takes the proposed date, and file and folder
// questions are cancelled.
class ScriptedUi final : public UserInterface {
 public:
  struct Asked {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    int defaultAnswer;  // 0: the usual one
  };
  // A question other than a message box.
  struct Request {
    enum Kind { Month, OpenFile, SaveFile, Folder };
    Kind kind;
    QString title;    // empty for the month question
    QString filter;   // OpenFile, SaveFile
    QString initial;  // proposed date as "yyyy-MM-dd" for Month
    QString extra;    // default suffix, or the folder's required file
  };
  struct ProgressCall {
    std::int64_t done;
    std::int64_t total;
  };

  void QueueAnswer(int answer);
  // nullopt: the user closed the month question.
  void QueueMonth(std::optional<QDate> answer);
  // The next file or folder question answers path (empty: cancelled).
  void QueuePath(const QString& path);
  // AskChoice answers from the queue of QueueAnswer too (the button's index).
  // The next conflicts question answers choices (nullopt: cancelled); with
  // none queued it answers the proposed choices.
  void QueueConflictChoices(std::optional<std::vector<bool>> choices);
  std::vector<std::vector<ConflictQuestion>> ConflictsAsked() const;

  std::vector<Asked> Messages() const;
  std::vector<Request> Requests() const;
  // Every Progress call; ProgressEnd shows as {-1, -1}.
  std::vector<ProgressCall> ProgressCalls() const;
  void Clear();

 protected:
  int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultAnswer) override;
  std::optional<QDate> ShowMonthQuestion(const QDate& proposed) override;
  QString ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter, const QString& defaultSuffix,
                           const QString& initial) override;
  QString ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) override;
  void ShowProgress(std::int64_t done, std::int64_t total) override;
  int ShowChoice(const QString& text, MsgIcon icon, const QStringList& buttons, int defaultIndex,
                 int escapeIndex) override;
  std::optional<std::vector<bool>> ShowConflicts(const QString& title,
                                                 const std::vector<ConflictQuestion>& conflicts) override;

 private:
  QString NextPath();

  mutable std::mutex m_mutex;
  std::deque<int> m_answers;
  std::deque<std::optional<QDate>> m_months;
  std::deque<QString> m_paths;
  std::vector<Asked> m_asked;
  std::vector<Request> m_requests;
  std::vector<ProgressCall> m_progress;
  std::deque<std::optional<std::vector<bool>>> m_conflictChoices;
  std::vector<std::vector<ConflictQuestion>> m_conflictsAsked;
};

}  // namespace platform
