#pragma once

namespace model {

class CGiustifDlg;

// Runs the justification dialog modally for the month's review pass, so the
// model never sees a window. The window's implementation shows the dialog bound
// to dlg (on the GUI thread, blocking the caller until it closes); a test's
// implementation plays a script against the same object. Either way the run
// starts with dlg.OnInitDialog() and ends through OnOK, OnCancel, OnTermina or
// OnClose, and the answer is CGiustifDlg::RESULT_OK, RESULT_IGNORA or
// RESULT_TERMINA.
class IReviewHost {
 public:
  virtual ~IReviewHost() = default;
  virtual int RunModal(CGiustifDlg& dlg) = 0;
};

// Where nobody can answer the dialog (the command line, printing): the pass
// ends at its first day, as "Termina" ends it, and every day stays as it was.
class NoReviewHost final : public IReviewHost {
 public:
  int RunModal(CGiustifDlg& dlg) override;
};

}  // namespace model
