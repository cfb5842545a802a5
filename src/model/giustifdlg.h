#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>

#include "model/cday.h"
#include "model/chour.h"

namespace platform {
class UserInterface;
}

namespace model {

// Which of the justification dialog's optional controls are shown. Everything
// else of the dialog is always visible. The window only mirrors this after each
// call into CGiustifDlg.
struct GiustifVisible {
  std::array<bool, 4> timeField{};  // the four time edits (1018-1021)
  std::array<bool, 4> timeLabel{};  // their labels (1023-1026)
  bool reasonLabel = false;         // "Motivo" (1027)
  bool reasonField = false;         // the reason edit (1028)
  std::array<bool, 2> codice30{};   // "Codice30" of the first and second exit (1058, 1059)

  friend bool operator==(const GiustifVisible&, const GiustifVisible&) = default;
};

// The justification dialog without its window: what it shows of a day, which
// fields each kind of justification offers, which choices it refuses and what it
// writes back into the day.
//
// The month keeps one object and reuses it for every day. Its callers drive it
// around one modal run:
//
//   review pass:   m_nKind = 0;                       LoadFromDay(day); run; ApplyToDay(day) on OK
//   slot editing:  m_nSlot = s; m_nKind = kind of s;
//                  m_bEditSlot = 1;                   LoadFromDay(day); run; ApplyToDay(day) on OK
//
// While a slot is edited, LoadFromDay keeps a copy of the day and takes out of it
// what the slot itself put there (the stamps of a missing-stamp justification and
// their lunch mark, the holiday flag of "Festivo"), so the window shows the day as
// it was without that justification. OK writes the slot back through ApplyToDay;
// "Ignora", "Termina" and the close box put the copy back unchanged.
//
// A window binds its controls to the public members (reading the controls into
// them before OnSelchangeKind and OnOK, writing them back and applying m_visible
// after every call). OnInitDialog runs the first layout; the times shown in the
// fields come from LoadFromDay only on that first layout, and every later change
// of the kind starts with empty fields.
class CGiustifDlg {
 public:
  // Results of the modal run.
  static constexpr int RESULT_OK = 1;
  static constexpr int RESULT_IGNORA = 2;
  static constexpr int RESULT_TERMINA = 8;  // also closing the window

  static constexpr int KIND_COUNT = 13;
  static constexpr int REASON_MAX_CHARS = 50;

  // The list of kinds, in order: the index of an item is its GIUST_* value.
  static QStringList KindNames();

  // Fills the dialog from the day and remembers it in m_pDay (see the class
  // comment for what an edited slot takes out of the day).
  void LoadFromDay(CDay& day);

  // The first layout of a modal run.
  void OnInitDialog() { OnSelchangeKind(); }

  // Shows the fields of m_nKind with their labels and, in the review pass, fills
  // the defaults the day suggests. Clears m_bEditSlot.
  void OnSelchangeKind();

  // A laboratory trip must stay in slot 0 and "Festivo" in slot 2; any other
  // choice is refused with an error message and the dialog stays open. True when
  // the dialog may close with RESULT_OK.
  bool OnOK(platform::UserInterface& ui);

  // "Ignora", "Termina" and the close box: the day edited as a slot gets its copy
  // back. Each returns the result the modal run ends with.
  int OnCancel();
  int OnTermina();
  int OnClose();

  // Whether the absence still to be justified (m_strShown[8]) is drawn on red.
  bool IsAbsenceHighlighted() const { return !m_strShown[8].isEmpty(); }

  // Writes m_nKind and the entered values into slot m_nSlot of the day.
  void ApplyToDay(CDay& day) const;

  // Hours typed into a time field: "7:30", "7.30" and "7,30" are 450, "7" and
  // "7:" are 420, "-0:30" is -30, "8,5" is 485 (the part after the separator is
  // minutes, not a fraction). The hour part must end in signs and digits only
  // ("7h", "abc" and "" give no value); both parts are read as the C library's
  // atoi reads them ("+-5" is 0). A value beyond 32 bits gives no value.
  static CHour ParseHours(QStringView text);

  QString m_strDayLabel;     // "LUN 14"
  int m_bGiustif = 0;        // the server's justification mark (read only)
  int m_bPranzo = 0;         // lunch break declared (read only)
  QString m_strReason;       // reason of "Diversi", at most REASON_MAX_CHARS
  int m_nKind = GIUST_NONE;  // GIUST_*, the list's selection
  QString m_strWarning;
  int m_bCodice30First = 0;           // the missing first exit begins the lunch break
  int m_bCodice30Second = 0;          // the same for the second exit
  std::array<QString, 9> m_strShown;  // six stamp columns ENT USC ENT USC ENT USC, then the
                                      // server's extra presence, flexible time, absence
  std::array<QString, 4> m_strTime;   // the four time fields
  std::array<QString, 4> m_strTimeLabel;
  GiustifVisible m_visible;
  CDay* m_pDay = nullptr;  // the day loaded last
  int m_bEditSlot = 0;     // LoadFromDay opens slot m_nSlot for editing
  int m_nSlot = 0;         // 0-2, the slot ApplyToDay writes
  CDay m_dayBackup;        // the day as it was before LoadFromDay edited a slot
  int m_bRestore = 0;      // m_dayBackup holds a day to put back on cancel
  int m_nReviewLeft = -1;  // in a review pass: the days still to come after this one; -1 outside one

 private:
  int CheckedSlot() const;
  void RestoreDay();
};

}  // namespace model
