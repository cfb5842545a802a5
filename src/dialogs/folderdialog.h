#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace dialogs {

// Whether folder holds a file (not a folder) called name. An empty name asks for
// nothing and always holds.
bool FolderHoldsFile(const QString& folder, const QString& name);

// The folder chooser: a tree of the file system's folders under a text that says
// what to choose (the title), the selected folder's path shown as status text
// below it and again in an edit box, OK and "Cancel".
//
// Set m_strRequiredFile before exec() to let OK be pressed only while the
// selected folder holds a file of that name (the update looks for the program's
// executable this way).
//
//   CFolderDialog dlg(this, "Selezionare la cartella dove salvare i file", current);
//   if (dlg.exec() == QDialog::Accepted) use(dlg.GetFolderPath());
//
// Typing the path of an existing folder into the edit box selects that folder;
// "Make New Folder" makes one in the selected folder and lets the user name it.
class CFolderDialog : public QDialog {
  Q_OBJECT

 public:
  // initialFolder: selected when the dialog opens; empty selects the current
  // directory.
  CFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder = {});
  ~CFolderDialog() override;

  // The folder chosen with OK (absolute, without a trailing "/"); empty before.
  QString GetFolderPath() const { return m_strPath; }

  // The folder selected now (empty when none is).
  QString SelectedFolder() const;
  // Selects folder as a click on it would (it must exist).
  void SelectFolder(const QString& folder);
  QString StatusText() const;
  QPushButton* OkButton() const { return m_ok; }
  // "Make New Folder": a folder "New Folder" (or "New Folder (2)" ...) in the
  // selected one, selected and open for its name.
  void MakeNewFolder();

  QString m_strInitialFolder;
  QString m_strRequiredFile;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  void OnInitialized();
  void OnSelChanged(const QString& folder);
  void OnEditTyped(const QString& text);
  void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

  QFileSystemModel* m_model;
  QTreeView* m_tree = nullptr;
  QLabel* m_status;
  QLineEdit* m_edit;
  QPushButton* m_ok;
  QString m_strPath;
  bool m_initialized = false;
};

// Runs a CFolderDialog: the folder chosen, or an empty text when the user
// cancelled. requiredFile as m_strRequiredFile. Call on the GUI thread.
QString AskFolder(QWidget* parent, const QString& title, const QString& initialFolder,
                  const QString& requiredFile = {});

}  // namespace dialogs
