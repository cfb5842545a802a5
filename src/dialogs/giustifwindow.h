#pragma once

#include <QDialog>
#include <QPointer>

#include <array>

#include "model/reviewhost.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace model {
class CGiustifDlg;
}
namespace platform {
class UserInterface;
}

namespace dialogs {

// The "Giustifica" window over the month's model::CGiustifDlg. It only binds
// controls to that object: the object's members go into the controls after each
// of its calls, and the controls are read back into it before the kind changes
// and before OK. Everything the dialog decides (what a day shows, which fields a
// kind offers and their defaults, the ordering refusals, the restore of an
// edited slot) is the object's.
//
// The title names the day ("Giustifica - LUN 04 Marzo 2024") and, in the
// review pass after an import, how many days of it are still to come. The
// reason field takes at most the CGiustifDlg::REASON_MAX_CHARS characters a
// day can keep: typing stops there.
//
// Keys: Tab walks OK, "Ignora", "Termina", the kind, the four time fields, the
// reason and the two "Codice30" boxes; Enter is OK; Escape is "Ignora". The
// close box ends the run as "Termina" does. exec() answers
// CGiustifDlg::RESULT_OK, RESULT_IGNORA or RESULT_TERMINA.
class CGiustifWindow : public QDialog {
  Q_OBJECT

 public:
  // dlg must be loaded (LoadFromDay) already; ui shows the refusals of OK.
  CGiustifWindow(model::CGiustifDlg& dlg, platform::UserInterface& ui, QWidget* parent = nullptr);
  ~CGiustifWindow() override;

  // "Ignora" and Escape.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  QString Title() const;
  void OnOK();
  void OnTermina();
  void OnSelchangeKind();
  // Members to controls and back.
  void WriteControls();
  void ReadControls();

  model::CGiustifDlg& m_dlg;
  platform::UserInterface& m_ui;

  QPushButton* m_ok = nullptr;
  QPushButton* m_ignora = nullptr;
  QPushButton* m_termina = nullptr;
  QLabel* m_dayLabel = nullptr;
  std::array<QLabel*, 9> m_shown{};
  QCheckBox* m_giustif = nullptr;
  QCheckBox* m_pranzo = nullptr;
  QComboBox* m_kind = nullptr;
  std::array<QLineEdit*, 4> m_time{};
  std::array<QLabel*, 4> m_timeLabel{};
  QLabel* m_reasonLabel = nullptr;
  QLineEdit* m_reason = nullptr;
  QLabel* m_warning = nullptr;
  std::array<QCheckBox*, 2> m_codice30{};
};

// Shows the justification window for dlg modally and answers how it ended
// (CGiustifDlg::RESULT_OK, RESULT_IGNORA or RESULT_TERMINA). dlg is loaded from
// its day before; after RESULT_OK the caller applies it to the day. Call on the
// GUI thread.
int RunGiustifDialog(model::CGiustifDlg& dlg, platform::UserInterface& ui, QWidget* parent = nullptr);

// The window's side of the month's review pass: runs the justification window
// on the GUI thread, from whatever thread the pass runs on (a worker waits for
// the answer as if it showed the window itself). parent may go away meanwhile;
// the window then has none.
class CWindowReviewHost final : public model::IReviewHost {
 public:
  CWindowReviewHost(platform::UserInterface& ui, QWidget* parent = nullptr);
  int RunModal(model::CGiustifDlg& dlg) override;

 private:
  platform::UserInterface& m_ui;
  QPointer<QWidget> m_parent;
};

}  // namespace dialogs
