/*
 * Console and scripted implementations of the message and question routines. ConsoleUi writes each
 * message to stderr and answers every question with nothing; QuietUi keeps only the first message
 * text. ScriptedUi records every message, request and progress call under m_mutex. It answers from
 * queues filled in advance, oldest first, and falls back to the default answer, the proposed month
 * or an empty path when a queue is empty.
 */
#include "ui.h"

#include <cstdio>

namespace platform {
namespace {

// Zero means no default was given: Ok and OkCancel boxes then answer IDOK, and every other button
// set answers IDYES.
int DefaultAnswer(MsgButtons buttons, int defaultAnswer) {
  if (defaultAnswer != 0) return defaultAnswer;
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? IDOK : IDYES;
}

}  // namespace

int ConsoleUi::ShowMessageBox(const QString& text, MsgIcon, MsgButtons buttons, int defaultAnswer) {
  // Message texts end in "\r\n" here and there; a terminal wants one line end.
  QString line = text;
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  // Trailing line ends are cut first, then each inner "\r\n" becomes "\n": "Saved.\r\nDone.\r\n"
  // prints as two lines.
  line.replace("\r\n", "\n");
  std::fprintf(stderr, "%s: %s\n", m_prefix.toLocal8Bit().constData(), line.toLocal8Bit().constData());
  return DefaultAnswer(buttons, defaultAnswer);
}

// With no one to ask, each question is answered with nothing: no month, no file, no folder.
std::optional<QDate> ConsoleUi::ShowMonthQuestion(const QDate&) { return std::nullopt; }

QString ConsoleUi::ShowFileQuestion(FileQuestion, const QString&, const QString&, const QString&, const QString&) {
  return {};
}

QString ConsoleUi::ShowFolderQuestion(const QString&, const QString&, const QString&) { return {}; }

void ConsoleUi::ShowProgress(std::int64_t, std::int64_t) {}

int QuietUi::ShowMessageBox(const QString& text, MsgIcon, MsgButtons buttons, int defaultAnswer) {
  // Only the first message is kept; later ones are answered with the default and dropped.
  if (m_first.isEmpty()) m_first = text;
  return DefaultAnswer(buttons, defaultAnswer);
}

void ScriptedUi::QueueAnswer(int answer) {
  std::lock_guard lock(m_mutex);
  m_answers.push_back(answer);
}

void ScriptedUi::QueueMonth(std::optional<QDate> answer) {
  std::lock_guard lock(m_mutex);
  m_months.push_back(answer);
}

void ScriptedUi::QueuePath(const QString& path) {
  std::lock_guard lock(m_mutex);
  m_paths.push_back(path);
}

int ScriptedUi::ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultAnswer) {
  std::lock_guard lock(m_mutex);
  m_asked.push_back({text, icon, buttons, defaultAnswer});
  // ShowMessageBox and ShowChoice take from the same m_answers queue, so answers must be queued in
  // the order both are asked.
  if (m_answers.empty()) return DefaultAnswer(buttons, defaultAnswer);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

int ScriptedUi::ShowChoice(const QString& text, MsgIcon icon, const QStringList& buttons, int defaultIndex, int) {
  std::lock_guard lock(m_mutex);
  // Kept as a message box of its own buttons' words, so a test sees what was asked.
  m_asked.push_back({text + QStringLiteral("\n[") + buttons.join(QStringLiteral("|")) + QLatin1Char(']'), icon,
                     MsgButtons::Ok, defaultIndex});
  // With nothing queued, the default button index is answered; the last argument is not used.
  if (m_answers.empty()) return defaultIndex;
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void ScriptedUi::QueueConflictChoices(std::optional<std::vector<bool>> choices) {
  std::lock_guard lock(m_mutex);
  m_conflictChoices.push_back(std::move(choices));
}

std::vector<std::vector<ConflictQuestion>> ScriptedUi::ConflictsAsked() const {
  std::lock_guard lock(m_mutex);
  return m_conflictsAsked;
}

std::optional<std::vector<bool>> ScriptedUi::ShowConflicts(const QString& title,
                                                           const std::vector<ConflictQuestion>& conflicts) {
  {
    // The lock is held only in this block, so it is released before falling back to the base
    // class's ShowConflicts; a queued nullopt is answered as it is.
    std::lock_guard lock(m_mutex);
    m_conflictsAsked.push_back(conflicts);
    if (!m_conflictChoices.empty()) {
      std::optional<std::vector<bool>> answer = std::move(m_conflictChoices.front());
      m_conflictChoices.pop_front();
      return answer;
    }
  }
  return UserInterface::ShowConflicts(title, conflicts);
}

std::optional<QDate> ScriptedUi::ShowMonthQuestion(const QDate& proposed) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({Request::Month, {}, {}, proposed.toString(Qt::ISODate), {}});
  // An empty queue accepts the proposed month; a queued nullopt answers no month.
  if (m_months.empty()) return proposed;
  const std::optional<QDate> answer = m_months.front();
  m_months.pop_front();
  return answer;
}

// Takes no lock of its own: both of its callers already hold m_mutex when they call it.
QString ScriptedUi::NextPath() {
  if (m_paths.empty()) return {};
  QString path = m_paths.front();
  m_paths.pop_front();
  return path;
}

QString ScriptedUi::ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter,
                                     const QString& defaultSuffix, const QString& initial) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(
      {kind == FileQuestion::Open ? Request::OpenFile : Request::SaveFile, title, filter, initial, defaultSuffix});
  return NextPath();
}

QString ScriptedUi::ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({Request::Folder, title, {}, initial, requiredFile});
  return NextPath();
}

void ScriptedUi::ShowProgress(std::int64_t done, std::int64_t total) {
  std::lock_guard lock(m_mutex);
  m_progress.push_back({done, total});
}

// Each getter returns a copy taken under the lock, so it can be read while other threads keep
// adding.
std::vector<ScriptedUi::Asked> ScriptedUi::Messages() const {
  std::lock_guard lock(m_mutex);
  return m_asked;
}

std::vector<ScriptedUi::Request> ScriptedUi::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

std::vector<ScriptedUi::ProgressCall> ScriptedUi::ProgressCalls() const {
  std::lock_guard lock(m_mutex);
  return m_progress;
}

// Empties the queued answers as well as the recorded history, so a later question falls back to
// defaults.
void ScriptedUi::Clear() {
  std::lock_guard lock(m_mutex);
  m_asked.clear();
  m_answers.clear();
  m_months.clear();
  m_paths.clear();
  m_requests.clear();
  m_progress.clear();
  m_conflictChoices.clear();
  m_conflictsAsked.clear();
}

}  // namespace platform
