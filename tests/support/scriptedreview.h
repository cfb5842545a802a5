#pragma once

// A review host for tests: each modal run plays the next queued script against
// the dialog object, as a user would click through the window, and records the
// day label of every run so a test sees which days were shown.

#include <QString>
#include <QStringList>

#include <deque>
#include <utility>
#include <vector>

#include "model/giustifdlg.h"
#include "model/reviewhost.h"
#include "platform/ui.h"

namespace reviewtest {

using model::CGiustifDlg;

struct Step {
  enum What { SelectKind, SetTime, SetReason, SetCodice30, PressOk, PressIgnora, PressTermina, CloseBox };
  What what;
  int n = 0;  // kind, time field 0-3, or Codice30 box 0-1
  QString text;
};

inline Step Kind(int kind) { return {Step::SelectKind, kind, {}}; }
inline Step Time(int field, const QString& text) { return {Step::SetTime, field, text}; }
inline Step Reason(const QString& text) { return {Step::SetReason, 0, text}; }
inline Step Codice30(int box) { return {Step::SetCodice30, box, {}}; }
inline Step Ok() { return {Step::PressOk, 0, {}}; }
inline Step Ignora() { return {Step::PressIgnora, 0, {}}; }
inline Step Termina() { return {Step::PressTermina, 0, {}}; }
inline Step Close() { return {Step::CloseBox, 0, {}}; }

class ScriptedReviewHost final : public model::IReviewHost {
 public:
  explicit ScriptedReviewHost(platform::UserInterface& ui) : m_ui(ui) {}

  // One script per modal run, in order. A run without a script presses "Ignora";
  // a script that ends with the dialog still open closes the window.
  void Queue(std::vector<Step> script) { m_scripts.push_back(std::move(script)); }

  int RunModal(CGiustifDlg& dlg) override {
    m_shown.append(dlg.m_strDayLabel);
    dlg.OnInitDialog();
    if (m_scripts.empty()) return dlg.OnCancel();
    const std::vector<Step> script = std::move(m_scripts.front());
    m_scripts.pop_front();
    for (const Step& step : script) {
      switch (step.what) {
        case Step::SelectKind:
          dlg.m_nKind = step.n;
          dlg.OnSelchangeKind();
          break;
        case Step::SetTime: dlg.m_strTime.at(step.n) = step.text; break;
        case Step::SetReason: dlg.m_strReason = step.text; break;
        case Step::SetCodice30: (step.n == 0 ? dlg.m_bCodice30First : dlg.m_bCodice30Second) = 1; break;
        case Step::PressOk:
          if (dlg.OnOK(m_ui)) return CGiustifDlg::RESULT_OK;
          break;
        case Step::PressIgnora: return dlg.OnCancel();
        case Step::PressTermina: return dlg.OnTermina();
        case Step::CloseBox: return dlg.OnClose();
      }
    }
    return dlg.OnClose();
  }

  // Day labels of the runs so far.
  const QStringList& Shown() const { return m_shown; }

 private:
  platform::UserInterface& m_ui;
  std::deque<std::vector<Step>> m_scripts;
  QStringList m_shown;
};

}  // namespace reviewtest
