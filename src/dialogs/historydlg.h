#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

#include "app/monthhistory.h"

class QTableView;
class QPushButton;

namespace dialogs {

// The versions of a month file, newest first, for the history window.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { ColTime, ColReason, ColBalance, ColumnCount };

  HistoryModel(std::vector<app::HistoryEntry> entries, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  const app::HistoryEntry& Entry(int row) const { return m_entries.at(std::size_t(row)); }

 private:
  std::vector<app::HistoryEntry> m_entries;
};

// File > History: the versions of the open month's file with their time,
// reason and the balance each carries out. Restore (also a double-click)
// closes the window with the version chosen; Close chooses none.
class CHistoryDlg : public QDialog {
  Q_OBJECT

 public:
  CHistoryDlg(const QString& monthFile, std::vector<app::HistoryEntry> entries, QWidget* parent = nullptr);
  // The id of the version to bring back; empty when none was chosen.
  QString ChosenId() const { return m_chosen; }
  QTableView* Table() const { return m_table; }
  QPushButton* RestoreButton() const { return m_restore; }

 private:
  void Restore();

  HistoryModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QPushButton* m_restore = nullptr;
  QString m_chosen;
};

}  // namespace dialogs
