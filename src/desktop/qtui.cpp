/*
 * Answers the platform's user-interface questions with Qt dialogs. Each Show method runs its
 * dialog inside OnGuiThread, so a question from a worker waits for the GUI thread's answer. Each
 * dialog is parented to Owner(), which is null once the owner widget is gone. The helpers in the
 * unnamed namespace translate between the platform's message codes and QMessageBox: ButtonsOf
 * builds the buttons shown, ButtonOf picks the default one, and AnswerOf maps the pressed button
 * back to a platform answer.
 */
#include "qtui.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "dialogs/folderdialog.h"
#include "dialogs/mergedlg.h"
#include "dialogs/monthsel.h"

namespace desktop {
namespace {

QMessageBox::Icon IconOf(platform::MsgIcon icon) {
  switch (icon) {
    case platform::MsgIcon::Error: return QMessageBox::Critical;
    case platform::MsgIcon::Warning: return QMessageBox::Warning;
    case platform::MsgIcon::Question: return QMessageBox::Question;
    case platform::MsgIcon::Information: return QMessageBox::Information;
    case platform::MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(platform::MsgButtons buttons) {
  switch (buttons) {
    case platform::MsgButtons::Ok: return QMessageBox::Ok;
    case platform::MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case platform::MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// Maps the button that exec returned to a platform answer. For any other value the buttons shown
// decide the answer: an Ok box gives IDOK, a Yes/No box gives IDNO, and OkCancel or YesNoCancel
// give IDCANCEL.
int AnswerOf(int button, platform::MsgButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return platform::IDOK;
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    default:
      // Closed by the window manager: a Yes/No box has no Cancel to give.
      return buttons == platform::MsgButtons::YesNo ? platform::IDNO
             : buttons == platform::MsgButtons::Ok  ? platform::IDOK
                                                    : platform::IDCANCEL;
  }
}

// An answer with no matching button gives NoButton, which ShowMessageBox takes to mean that no
// default button is set.
QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case platform::IDOK: return QMessageBox::Ok;
    case platform::IDYES: return QMessageBox::Yes;
    case platform::IDNO: return QMessageBox::No;
    case platform::IDCANCEL: return QMessageBox::Cancel;
    default: return QMessageBox::NoButton;
  }
}

}  // namespace

int QtUi::ShowMessageBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons, int defaultAnswer) {
  return OnGuiThread([&] {
    // The texts come from a program that ended lines with "\r\n".
    QString shown = text;
    // Trailing newlines are chopped after the replace, so a text ending in "\r\n\r\n" shows no
    // empty lines under it.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (shown.endsWith('\n')) shown.chop(1);
    QMessageBox box(IconOf(icon), QStringLiteral("Tempex_ZUNK"), shown, ButtonsOf(buttons), Owner());
    // Escape on a Yes/No box answers No, which agrees with the fallback in AnswerOf for a box
    // closed another way.
    if (buttons == platform::MsgButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    if (const QMessageBox::StandardButton button = ButtonOf(defaultAnswer); button != QMessageBox::NoButton)
      box.setDefaultButton(button);
    return AnswerOf(box.exec(), buttons);
  });
}

std::optional<QDate> QtUi::ShowMonthQuestion(const QDate& proposed) {
  const std::optional<QDate> chosen = OnGuiThread([&] { return dialogs::AskMonth(Owner(), proposed); });
  // A chosen date that is not valid counts as a cancel, so the caller gets either nullopt or a
  // valid date.
  if (!chosen || !chosen->isValid()) return std::nullopt;
  return chosen;
}

QString QtUi::ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter,
                               const QString& defaultSuffix, const QString& initial) {
  return OnGuiThread([&] {
    QFileDialog dialog(Owner(), title, initial, filter);
    // Qt's own dialog on every desktop, so it looks and answers the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(defaultSuffix);
    if (kind == FileQuestion::Open) {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
    }
    // A cancel, or an accept with nothing selected, gives an empty string; only the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  });
}

QString QtUi::ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) {
  return OnGuiThread([&] { return dialogs::AskFolder(Owner(), title, initial, requiredFile); });
}

int QtUi::ShowChoice(const QString& text, platform::MsgIcon icon, const QStringList& buttons, int defaultIndex,
                     int escapeIndex) {
  return OnGuiThread([&] {
    QMessageBox box(IconOf(icon), QStringLiteral("Tempex_ZUNK"), text, QMessageBox::NoButton, Owner());
    std::vector<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
      // A "Cancel" is the dialog's own Cancel button: Escape and the close box press it.
      if (buttons[i] == QLatin1String("Cancel"))
        added.push_back(box.addButton(QMessageBox::Cancel));
      else
        added.push_back(
            box.addButton(buttons[i], i == escapeIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    // Indexes outside the added buttons, such as -1, leave Qt's own default and escape handling in
    // place.
    if (defaultIndex >= 0 && std::size_t(defaultIndex) < added.size())
      box.setDefaultButton(qobject_cast<QPushButton*>(added[std::size_t(defaultIndex)]));
    if (escapeIndex >= 0 && std::size_t(escapeIndex) < added.size())
      box.setEscapeButton(added[std::size_t(escapeIndex)]);
    box.exec();
    // The answer is the index of the clicked button, in the order the caller gave. If no button
    // matches, the escape index is returned, which may be -1 when the caller gave none.
    for (std::size_t i = 0; i < added.size(); ++i)
      if (box.clickedButton() == added[i]) return int(i);
    return escapeIndex;
  });
}

std::optional<std::vector<bool>> QtUi::ShowConflicts(const QString& title,
                                                     const std::vector<platform::ConflictQuestion>& conflicts) {
  return OnGuiThread([&] { return dialogs::AskConflicts(Owner(), title, conflicts); });
}

void QtUi::ShowProgress(std::int64_t done, std::int64_t total) {
  // With no sink set, progress is dropped and nothing crosses to the GUI thread.
  if (!m_progress) return;
  OnGuiThread([&] { m_progress(done, total); });
}

}  // namespace desktop
