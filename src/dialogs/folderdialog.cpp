#include "dialogs/folderdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "dialogs/dlulayout.h"
#include "platform/path.h"

namespace dialogs {

bool FolderHoldsFile(const QString& folder, const QString& name) {
  if (name.isEmpty()) return true;
  return QFileInfo(platform::PathAppend(folder, name)).isFile();
}

CFolderDialog::CFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder)
    : QDialog(owner), m_strInitialFolder(initialFolder) {
  setWindowTitle(tr("Browse For Folder"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setWordWrap(true);
  titleLabel->setObjectName(QStringLiteral("title"));
  layout->addWidget(titleLabel);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("status"));
  m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_status);

  m_model = new QFileSystemModel(this);
  m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  // Writable only so a folder made here can be named in place; the tree opens no
  // editor on its own and drags nothing.
  m_model->setReadOnly(false);
  m_model->setRootPath(QDir::rootPath());
  // Connected before the view is, so that the selection is read before the view
  // moves it off the rows.
  connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CFolderDialog::OnRowsAboutToBeRemoved);

  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("folders"));
  m_tree->setModel(m_model);
  m_tree->setHeaderHidden(true);
  for (int column = 1; column < m_model->columnCount(); ++column) m_tree->hideColumn(column);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->setDragEnabled(false);
  layout->addWidget(m_tree, 1);

  auto* editRow = new QHBoxLayout();
  auto* editLabel = new QLabel(tr("Folder:"), this);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("folder"));
  editLabel->setBuddy(m_edit);
  editRow->addWidget(editLabel);
  editRow->addWidget(m_edit, 1);
  layout->addLayout(editRow);

  auto* buttons = new QHBoxLayout();
  auto* makeFolder = new QPushButton(tr("Make New Folder"), this);
  makeFolder->setObjectName(QStringLiteral("makeFolder"));
  makeFolder->setAutoDefault(false);
  buttons->addWidget(makeFolder);
  buttons->addStretch(1);
  m_ok = new QPushButton(tr("OK"), this);
  m_ok->setObjectName(QStringLiteral("ok"));
  m_ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(m_ok, &QPushButton::clicked, this, &CFolderDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CFolderDialog::reject);
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnSelChanged(m_model->filePath(current)); });
  connect(m_edit, &QLineEdit::textEdited, this, &CFolderDialog::OnEditTyped);
  connect(makeFolder, &QPushButton::clicked, this, &CFolderDialog::MakeNewFolder);
  connect(m_model, &QFileSystemModel::fileRenamed, this, [this] { OnSelChanged(SelectedFolder()); });

  const QSizeF unit = CDluLayout::PixelsPerUnit(this);
  resize(static_cast<int>(230 * unit.width()), static_cast<int>(250 * unit.height()));
  // Nothing is chosen until a folder is selected.
  m_ok->setEnabled(false);
}

CFolderDialog::~CFolderDialog() = default;

QString CFolderDialog::SelectedFolder() const {
  const QModelIndex current = m_tree->currentIndex();
  return current.isValid() ? m_model->filePath(current) : QString();
}

QString CFolderDialog::StatusText() const { return m_status->text(); }

void CFolderDialog::SelectFolder(const QString& folder) {
  const QModelIndex index = m_model->index(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
  if (!index.isValid()) return;
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) m_tree->expand(parent);
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
}

void CFolderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_initialized) {
    m_initialized = true;
    OnInitialized();
  }
}

void CFolderDialog::OnInitialized() {
  const QString folder = m_strInitialFolder.isEmpty() ? QDir::currentPath() : m_strInitialFolder;
  if (!folder.isEmpty()) SelectFolder(folder);
  // A selection that did not move (or did not take) still answers for OK.
  OnSelChanged(SelectedFolder());
  m_tree->setFocus();
}

void CFolderDialog::OnSelChanged(const QString& folder) {
  if (folder.isEmpty()) return;
  m_status->setText(folder);
  if (!m_edit->hasFocus()) m_edit->setText(folder);
  m_ok->setEnabled(FolderHoldsFile(folder, m_strRequiredFile));
}

void CFolderDialog::OnEditTyped(const QString& text) {
  const QFileInfo info(text);
  if (!text.isEmpty() && info.isAbsolute() && info.isDir()) SelectFolder(text);
}

void CFolderDialog::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (m_tree == nullptr) return;
  QModelIndex row = m_tree->currentIndex();
  while (row.isValid() && (row.parent() != parent || row.row() < first || row.row() > last)) row = row.parent();
  if (!row.isValid()) return;
  // The model re-reads a folder in the background after every change on disk,
  // and a listing taken just before a folder made here was renamed can arrive
  // after the rename and drop it for a moment. The selection stays with a folder
  // that is still there.
  const QString folder = m_model->filePath(m_tree->currentIndex());
  if (!QFileInfo(folder).isDir()) return;
  QMetaObject::invokeMethod(
      this,
      [this, folder] {
        if (SelectedFolder() != folder && QFileInfo(folder).isDir()) SelectFolder(folder);
      },
      Qt::QueuedConnection);
}

void CFolderDialog::MakeNewFolder() {
  const QModelIndex parent = m_tree->currentIndex();
  if (!parent.isValid()) return;
  const QDir dir(m_model->filePath(parent));
  // A folder renamed a moment ago can still be shown under its old name (a late
  // listing, see above); making one under that name would give the model two
  // entries for it.
  const auto taken = [&](const QString& name) {
    return dir.exists(name) || m_model->index(dir.filePath(name)).isValid();
  };
  QString name = tr("New Folder");
  for (int n = 2; taken(name) && n < 1000; ++n) name = tr("New Folder (%1)").arg(n);
  const QModelIndex made = m_model->mkdir(parent, name);
  if (!made.isValid()) return;
  m_tree->expand(parent);
  m_tree->setCurrentIndex(made);
  m_tree->scrollTo(made);
  m_tree->edit(made);
}

void CFolderDialog::accept() {
  const QString folder = SelectedFolder();
  if (folder.isEmpty() || !FolderHoldsFile(folder, m_strRequiredFile)) return;
  m_strPath = folder;
  QDialog::accept();
}

QString AskFolder(QWidget* parent, const QString& title, const QString& initialFolder, const QString& requiredFile) {
  CFolderDialog dlg(parent, title, initialFolder);
  dlg.m_strRequiredFile = requiredFile;
  return dlg.exec() == QDialog::Accepted ? dlg.GetFolderPath() : QString();
}

}  // namespace dialogs
