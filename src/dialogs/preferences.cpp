/*
 * Edits the program's string settings and the password in a Preferences window and stores them.
 * LoadPreferences reads the settings, plus the password from the keyring. RunPreferences copies
 * these values into the dialog's m_str members, fills the fields with UpdateFields, and after an
 * accepted exec writes the members back with StorePreferences. The dialog's accept checks each
 * changed field with app::CheckSetting in a fixed order and stops at the first refusal, leaving
 * the window open. Only when every field passes does it copy the fields into the members. Copies
 * of the password are wiped with WipeString once they are no longer needed.
 */
#include "dialogs/preferences.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/bloblist.h"
#include "app/password.h"
#include "app/settingcheck.h"
#include "dialogs/dlulayout.h"
#include "dialogs/folderdialog.h"
#include "platform/keyring.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace dialogs {

using platform::StringSetting;

namespace {

// Only marked for translation here; BrowseFolder passes it through tr() at run time in this
// context.
const char kBrowseTitle[] = QT_TRANSLATE_NOOP("dialogs::CPreferences", "Selezionare la cartella dove salvare i file");

}  // namespace

PreferencesValues LoadPreferences(platform::Keyring& keyring) {
  PreferencesValues values;
  values.nome = platform::GetSetting(StringSetting::NOME);
  values.path = platform::GetSetting(StringSetting::PATH);
  values.server = platform::GetSetting(StringSetting::SERVER);
  values.mailTo = platform::GetSetting(StringSetting::MAILTO);
  values.attendanceUrl = platform::GetSetting(StringSetting::ATTENDANCE_URL);
  // The password is looked up under the name read just above, so it is the one kept for that name.
  values.password = LoadPassword(values.nome, keyring).text;
  return values;
}

bool StorePreferences(const PreferencesValues& values, platform::Keyring& keyring) {
  const QString previousNome = platform::GetSetting(StringSetting::NOME);
  // The write comes before && ok, so every setting is still written after an earlier failure; ok
  // ends false if any write failed.
  bool ok = platform::WriteSetting(StringSetting::NOME, values.nome);
  ok = platform::WriteSetting(StringSetting::PATH, values.path) && ok;
  ok = platform::WriteSetting(StringSetting::SERVER, values.server) && ok;
  ok = platform::WriteSetting(StringSetting::MAILTO, values.mailTo) && ok;
  // The attendance address is written only when it is non-empty and differs from the stored one,
  // so an empty field leaves the stored address in place.
  if (!values.attendanceUrl.isEmpty() && values.attendanceUrl != platform::GetSetting(StringSetting::ATTENDANCE_URL))
    ok = platform::WriteSetting(StringSetting::ATTENDANCE_URL, values.attendanceUrl) && ok;
  // One password is kept: the keyring's entry under the name it had goes with the name.
  if (!previousNome.isEmpty() && previousNome != values.nome) keyring.Remove(previousNome);
  // When the password is stored somewhere other than PasswordPlace::None, the answer is just the
  // result of the settings writes.
  if (StorePassword(values.password, values.nome, keyring) != PasswordPlace::None) return ok;
  // A password that cannot be stored is not kept at all: the list is left
  // empty and the password comes back empty.
  QByteArray bytes;
  // False is returned whatever the string writes did, so the caller reports an incomplete store.
  SaveBlobs(CBlobList(), bytes);
  platform::WriteSetting(platform::BinarySetting::SETTING, bytes);
  return false;
}

CPreferences::CPreferences(QWidget* parent, platform::UserInterface* ui) : QDialog(parent), m_ui(ui) {
  setWindowTitle(tr("Preferences"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // BrowseFolder asks through this member, which starts out as AskFolder and can be replaced.
  m_chooseFolder = [](QWidget* owner, const QString& title, const QString& initial) {
    return AskFolder(owner, title, initial);
  };

  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout();
  layout->addLayout(top);
  // Each field takes two grid rows, label over edit, hence rows 0, 2, 4 and 6. The browse button
  // sits beside the path edit in row 1, column 1.
  m_path = AddField(top, 0, tr("Save Folder"), "path");
  auto* browse = new QPushButton(QStringLiteral(". . ."), this);
  browse->setObjectName(QStringLiteral("browse"));
  // Not auto-default, so Enter still reaches OK instead of opening the folder chooser.
  browse->setAutoDefault(false);
  top->addWidget(browse, 1, 1);
  const QSizeF unit = CDluLayout::PixelsPerUnit(this);
  browse->setMaximumWidth(static_cast<int>(24 * unit.width()));
  m_nome = AddField(top, 2, tr("Cognome e Nome"), "nome");
  m_password = AddField(top, 4, tr("Password"), "password");
  m_password->setEchoMode(QLineEdit::Password);
  m_attendanceUrl = AddField(top, 6, tr("Attendance server address"), "attendanceUrl");
  // An empty field shows the default address as a placeholder, and StorePreferences then leaves
  // the stored address alone.
  m_attendanceUrl->setPlaceholderText(QString::fromLatin1(platform::kDefaultAttendanceUrl));
  m_attendanceUrl->setToolTip(tr("ATTENDANCE_URL: the http or https address Import Web logs in to"));

  auto* mail = new QGroupBox(tr("Mail Settings (spedizione foglio Timbrature e Riepilogo)"), this);
  auto* mailGrid = new QGridLayout(mail);
  m_server = AddField(mailGrid, 0, tr("SMPT Server"), "server");
  m_mailTo = AddField(mailGrid, 2, tr("Mail To (Responsabile Servizio)"), "mailTo");
  layout->addWidget(mail);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  setMinimumSize(static_cast<int>(262 * unit.width()), static_cast<int>(235 * unit.height()));

  connect(browse, &QPushButton::clicked, this, &CPreferences::BrowseFolder);
  connect(ok, &QPushButton::clicked, this, &CPreferences::accept);
  connect(cancel, &QPushButton::clicked, this, &CPreferences::reject);
}

// The dialog's own password copy is wiped when the dialog goes.
CPreferences::~CPreferences() { platform::WipeString(m_strPassword); }

QLineEdit* CPreferences::AddField(QGridLayout* grid, int row, const QString& label, const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  auto* text = new QLabel(label, this);
  text->setBuddy(edit);
  grid->addWidget(text, row, 0, 1, 2);
  grid->addWidget(edit, row + 1, 0);
  return edit;
}

void CPreferences::UpdateFields() {
  m_path->setText(m_strPath);
  m_nome->setText(m_strNome);
  m_password->setText(m_strPassword);
  m_server->setText(m_strServer);
  m_mailTo->setText(m_strMailTo);
  m_attendanceUrl->setText(m_strAttendanceUrl);
}

void CPreferences::BrowseFolder() {
  const QString folder = m_chooseFolder(this, tr(kBrowseTitle), m_strPath);
  // An empty answer leaves the path as it was.
  if (folder.isEmpty()) return;
  m_strPath = folder;
  UpdateFields();
}

QString CPreferences::Checked(QLineEdit* field, const QString& opened, StringSetting which, const QString& label) {
  const QString typed = field->text();
  // What the window opened with passes as it was: only a change is judged.
  if (typed == opened) return typed;
  // Changed text goes through CheckSetting, and its value, which may differ from the typed text,
  // is what gets kept.
  const app::CheckedSetting checked = app::CheckSetting(which, typed);
  if (checked.Ok()) return checked.value;
  if (m_ui != nullptr)
    m_ui->MessageBox(tr("%1: %2.\nNothing was stored: correct the field, or Cancel.").arg(label, checked.why),
                     platform::MsgIcon::Warning);
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
  // The null QString marks the refusal, which accept tests with isNull; focus and the selection
  // are left on the refused field.
  return QString();
}

void CPreferences::accept() {
  // Fields are checked in this order, and the first refusal returns without accepting, so nothing
  // reaches the members until every check passes.
  const QString path = Checked(m_path, m_strPath, StringSetting::PATH, tr("Save Folder"));
  if (path.isNull()) return;
  const QString nome = Checked(m_nome, m_strNome, StringSetting::NOME, tr("Cognome e Nome"));
  if (nome.isNull()) return;
  const QString attendanceUrl =
      Checked(m_attendanceUrl, m_strAttendanceUrl, StringSetting::ATTENDANCE_URL, tr("Attendance server address"));
  if (attendanceUrl.isNull()) return;
  const QString server = Checked(m_server, m_strServer, StringSetting::SERVER, tr("SMPT Server"));
  if (server.isNull()) return;
  const QString mailTo = Checked(m_mailTo, m_strMailTo, StringSetting::MAILTO, tr("Mail To (Responsabile Servizio)"));
  if (mailTo.isNull()) return;
  m_strPath = path;
  m_strNome = nome;
  // The old password copy is wiped before it is replaced; the password field itself goes through
  // no check.
  platform::WipeString(m_strPassword);
  m_strPassword = m_password->text();
  m_strAttendanceUrl = attendanceUrl;
  m_strServer = server;
  m_strMailTo = mailTo;
  QDialog::accept();
}

int RunPreferences(QWidget* parent, platform::UserInterface& ui, platform::Keyring& keyring) {
  CPreferences dlg(parent, &ui);
  PreferencesValues values = LoadPreferences(keyring);
  dlg.m_strNome = values.nome;
  dlg.m_strPath = values.path;
  dlg.m_strServer = values.server;
  dlg.m_strMailTo = values.mailTo;
  dlg.m_strAttendanceUrl = values.attendanceUrl;
  dlg.m_strPassword = values.password;
  // The loaded copy is wiped once the dialog holds its own.
  platform::WipeString(values.password);
  dlg.UpdateFields();
  const int result = dlg.exec();
  // A cancelled dialog stores nothing and answers the exec result.
  if (result != QDialog::Accepted) return result;

  PreferencesValues chosen{dlg.m_strPath,   dlg.m_strNome,   dlg.m_strPassword,
                           dlg.m_strServer, dlg.m_strMailTo, dlg.m_strAttendanceUrl};
  const bool stored = StorePreferences(chosen, keyring);
  platform::WipeString(chosen.password);
  // A failed store is reported, but the accepted result is still returned.
  if (!stored)
    ui.MessageBox(
        CPreferences::tr("The preferences could not be stored completely in %1.").arg(platform::SettingsFileName()),
        platform::MsgIcon::Error);
  return result;
}

}  // namespace dialogs
