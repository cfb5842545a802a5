/*
 * Shows a month file's versions in a read-only table and lets the user pick one. HistoryModel owns
 * the entries and serves them as three columns. CHistoryDlg builds the window around that model
 * and keeps Restore enabled only while a row is selected. On Restore or a double-click it stores
 * the selected entry's id and accepts, and the caller reads ChosenId after exec; the id stays
 * empty when the window was closed.
 */
#include "dialogs/historydlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace dialogs {

HistoryModel::HistoryModel(std::vector<app::HistoryEntry> entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(std::move(entries)) {}

// A flat table: only the invisible root has rows, so any valid parent reports none.
int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  // Only display and tooltip text are served; every other role gets an empty QVariant.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const app::HistoryEntry& e = Entry(index.row());
  switch (index.column()) {
    // The time column shows the entry's time text, and its tooltip carries the entry's id.
    case ColTime: return role == Qt::ToolTipRole ? e.id : e.timeText;
    case ColReason: return e.reason;
    case ColBalance: return e.balanceOut;
    default: return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case ColTime: return tr("Time");
    case ColReason: return tr("Reason");
    case ColBalance: return tr("Balance carried out");
    default: return {};
  }
}

CHistoryDlg::CHistoryDlg(const QString& monthFile, std::vector<app::HistoryEntry> entries, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("History"));
  const bool empty = entries.empty();
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(empty ? tr("No version of %1 is kept yet.").arg(monthFile)
                                 : tr("The versions of %1, newest first. Restore brings one back into the "
                                      "window; Undo takes it back, and Save writes it.")
                                       .arg(monthFile),
                           this);
  intro->setWordWrap(true);
  intro->setTextFormat(Qt::PlainText);
  layout->addWidget(intro);

  m_model = new HistoryModel(std::move(entries), this);
  m_table = new QTableView(this);
  m_table->setModel(m_model);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->resizeColumnsToContents();
  layout->addWidget(m_table, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_restore = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
  m_restore->setEnabled(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_restore, &QPushButton::clicked, this, &CHistoryDlg::Restore);
  connect(m_table, &QAbstractItemView::doubleClicked, this, &CHistoryDlg::Restore);
  // Restore follows the selection, so it stays disabled while nothing is selected, as in an empty
  // history.
  connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { m_restore->setEnabled(m_table->selectionModel()->hasSelection()); });
  layout->addWidget(buttons);
  // Selecting the first row, the newest, fires selectionChanged and so enables Restore; with no
  // entries Restore stays disabled.
  if (!empty) m_table->selectRow(0);
  resize(520, 360);
}

void CHistoryDlg::Restore() {
  const QModelIndexList rows = m_table->selectionModel()->selectedRows();
  // With no selected row nothing happens and the window stays open.
  if (rows.isEmpty()) return;
  // Entry uses at(), so a row outside the entries throws instead of reading past the end.
  m_chosen = m_model->Entry(rows.first().row()).id;
  accept();
}

}  // namespace dialogs
