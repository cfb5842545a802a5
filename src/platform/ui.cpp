#include "ui.h"

#include <cstdio>

namespace platform {
namespace {

int DefaultAnswer(MsgButtons buttons) {
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? IDOK : IDYES;
}

}  // namespace

int ConsoleUi::ShowMessageBox(const QString& text, MsgIcon, MsgButtons buttons) {
  // Message texts end in "\r\n" here and there; a terminal wants one line end.
  QString line = text;
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  line.replace("\r\n", "\n");
  std::fprintf(stderr, "%s: %s\n", m_prefix.toLocal8Bit().constData(), line.toLocal8Bit().constData());
  return DefaultAnswer(buttons);
}

void ScriptedUi::QueueAnswer(int answer) {
  std::lock_guard lock(m_mutex);
  m_answers.push_back(answer);
}

int ScriptedUi::ShowMessageBox(const QString& text, MsgIcon icon, MsgButtons buttons) {
  std::lock_guard lock(m_mutex);
  m_asked.push_back({text, icon, buttons});
  if (m_answers.empty()) return DefaultAnswer(buttons);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

std::vector<ScriptedUi::Asked> ScriptedUi::Messages() const {
  std::lock_guard lock(m_mutex);
  return m_asked;
}

void ScriptedUi::Clear() {
  std::lock_guard lock(m_mutex);
  m_asked.clear();
  m_answers.clear();
}

}  // namespace platform
