#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "platform/ui.h"

class QComboBox;

namespace dialogs {

// The conflicts of a merge side by side: one row a conflict with what the
// user's month, the server's and the base hold, and a choice "Keep mine" or
// "Take the server's", starting on the proposed one. OK (the default) applies
// the choices; Cancel, Escape and the close box drop the merge.
class CMergeDlg : public QDialog {
  Q_OBJECT

 public:
  CMergeDlg(const QString& title, const std::vector<platform::ConflictQuestion>& conflicts, QWidget* parent = nullptr);

  // For each conflict, whether the server's side is taken.
  std::vector<bool> Choices() const;
  QComboBox* Choice(int conflict) const { return m_choices.at(std::size_t(conflict)); }

 private:
  std::vector<QComboBox*> m_choices;
};

std::optional<std::vector<bool>> AskConflicts(QWidget* owner, const QString& title,
                                              const std::vector<platform::ConflictQuestion>& conflicts);

}  // namespace dialogs
