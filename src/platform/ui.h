#pragma once

#include <QString>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answers keep the numbers users' scripts and the rest of the code know.
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Every message box goes through this service, from whatever thread raises it:
// the window's implementation marshals to the GUI thread and blocks the caller
// until the user answers, the command line prints to standard error, and tests
// answer from a script and keep what was asked.
class UserInterface {
 public:
  virtual ~UserInterface() = default;
  int MessageBox(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok) {
    return ShowMessageBox(text, icon, buttons);
  }

 protected:
  virtual int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons) = 0;
};

// For terminals and scripts: writes "tempex: <text>" to standard error and gives
// the answer a person at a dialog would most likely choose without reading
// (OK, Yes), so a command never hangs waiting for input nobody sees.
class ConsoleUi final : public UserInterface {
 public:
  // Each message starts with "<prefix>: ", the command's own ("tempex fetch").
  explicit ConsoleUi(QString prefix = QStringLiteral("tempex")) : m_prefix(std::move(prefix)) {}

 private:
  QString m_prefix;

 protected:
  int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons) override;
};

// For tests: records each message and answers from a queue; with the queue empty
// the answer is OK for Ok/OkCancel boxes and Yes otherwise.
class ScriptedUi final : public UserInterface {
 public:
  struct Asked {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
  };

  void QueueAnswer(int answer);
  std::vector<Asked> Messages() const;
  void Clear();

 protected:
  int ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons) override;

 private:
  mutable std::mutex m_mutex;
  std::deque<int> m_answers;
  std::vector<Asked> m_asked;
};

}  // namespace platform
