#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QGridLayout;
class QLineEdit;

namespace platform {
class Keyring;
class UserInterface;
}  // namespace platform

namespace dialogs {

// The five preferences as the settings keep them: NOME, PATH, SERVER, MAILTO,
// and the password under NOME (in the desktop's keyring, or protected in SETTING).
struct PreferencesValues {
  QString path;
  QString nome;
  QString password;
  QString server;
  QString mailTo;
};

// Reads the five; the password is empty when none was stored under the current
// NOME (or it belongs to another user).
PreferencesValues LoadPreferences(platform::Keyring& keyring);

// Writes all four texts, changed or not, and stores the password under
// values.nome (an empty password too): in the keyring when it answers, else
// protected in SETTING. A changed NOME takes the keyring's entry of the old name
// away. When the password cannot be stored SETTING holds an empty list, so it
// comes back empty. False when anything could not be written or stored.
bool StorePreferences(const PreferencesValues& values, platform::Keyring& keyring);

// The "Preferences" window. The members hold what the window opened with and
// take the fields' texts on OK; "Cancel" leaves them alone.
//
// The ". . ." button chooses the save folder, starting on m_strPath as it was
// last exchanged (not on text typed since). A folder chosen there goes into
// m_strPath and all five fields are written again from the members, so text
// typed into the other fields since the window opened goes back to the
// members' values.
class CPreferences : public QDialog {
  Q_OBJECT

 public:
  // Chooses a folder: owner, title and initial folder in, the folder chosen (or
  // an empty text when cancelled) out.
  using FolderChooser = std::function<QString(QWidget* owner, const QString& title, const QString& initial)>;

  explicit CPreferences(QWidget* parent = nullptr);
  ~CPreferences() override;

  // Members to fields (after the caller filled the members).
  void UpdateFields();
  void BrowseFolder();

  QString m_strPath;
  QString m_strNome;
  QString m_strPassword;
  QString m_strServer;
  QString m_strMailTo;

  // The folder chooser behind ". . ."; CFolderDialog unless a test replaces it.
  FolderChooser m_chooseFolder;

 protected:
  void accept() override;

 private:
  QLineEdit* AddField(QGridLayout* grid, int row, const QString& label, const char* name);

  QLineEdit* m_path = nullptr;
  QLineEdit* m_nome = nullptr;
  QLineEdit* m_password = nullptr;
  QLineEdit* m_server = nullptr;
  QLineEdit* m_mailTo = nullptr;
};

// The Preferences command: loads the settings into the window, shows it, and on
// OK stores them; a failure to store is told through ui. Answers the window's
// result (QDialog::Accepted after OK). Call on the GUI thread.
int RunPreferences(QWidget* parent, platform::UserInterface& ui, platform::Keyring& keyring);

}  // namespace dialogs
