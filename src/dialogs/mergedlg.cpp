/*
 * Builds a scrollable grid of merge conflicts and collects the user's choices back. Each row holds
 * the day, the user's text, the server's text, the base text and a combo box for the side to keep.
 * The combo boxes are pushed into m_choices in the order of the conflicts, so Choices() answers
 * index for index with the input vector. AskConflicts runs the window modally and answers nothing
 * unless it was accepted.
 */
#include "dialogs/mergedlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dialogs {
namespace {

// The columns of the conflicts' grid.
enum Column { ColDay, ColMine, ColServer, ColBase, ColChoice };

// Every cell is plain text, so markup in conflict text shows literally. Cells are mouse-selectable
// for copying and aligned top-left so multi-line cells line up.
QLabel* Cell(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CMergeDlg::CMergeDlg(const QString& title, const std::vector<platform::ConflictQuestion>& conflicts, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("You and the attendance server changed these days differently since the last "
                              "import. Choose for each which side the merged month keeps."),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* table = new QWidget(scroll);
  auto* grid = new QGridLayout(table);
  const QString headings[] = {tr("Day"), tr("Mine"), tr("Server"), tr("Base (last import)"), tr("Keep")};
  // The headings array follows the Column order, so headings[c] names column c; adding a column
  // means changing both.
  for (int c = ColDay; c <= ColChoice; ++c) {
    QLabel* heading = Cell(headings[c], table);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, c);
  }
  // Row 0 holds the headings, so conflict rows start at 1.
  int row = 1;
  for (const platform::ConflictQuestion& q : conflicts) {
    grid->addWidget(Cell(q.label, table), row, ColDay);
    grid->addWidget(Cell(q.mine, table), row, ColMine);
    grid->addWidget(Cell(q.server, table), row, ColServer);
    // An empty base means there was no earlier import, shown as a note instead of a blank cell.
    grid->addWidget(Cell(q.base.isEmpty() ? tr("(no earlier import)") : q.base, table), row, ColBase);
    auto* choice = new QComboBox(table);
    choice->addItems({tr("Keep mine"), tr("Take the server's")});
    // Index 1 stands for the server's side, the same mapping Choices() reads back.
    choice->setCurrentIndex(q.takeServer ? 1 : 0);
    choice->setAccessibleName(tr("Keep for %1").arg(q.label));
    grid->addWidget(choice, row, ColChoice, Qt::AlignTop);
    m_choices.push_back(choice);
    ++row;
  }
  // The stretch row after the last conflict keeps the rows packed at the top when the area is
  // taller than the grid.
  grid->setRowStretch(row, 1);
  scroll->setWidget(table);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Merge"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(900, 420);
}

std::vector<bool> CMergeDlg::Choices() const {
  std::vector<bool> choices;
  // True where "Take the server's" is selected, with one entry per conflict in input order.
  for (const QComboBox* c : m_choices) choices.push_back(c->currentIndex() == 1);
  return choices;
}

std::optional<std::vector<bool>> AskConflicts(QWidget* owner, const QString& title,
                                              const std::vector<platform::ConflictQuestion>& conflicts) {
  CMergeDlg dialog(title, conflicts, owner);
  // Cancel, Escape and the close box reject and give nullopt. An empty conflict list still shows
  // the window and answers an empty vector on Merge.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choices();
}

}  // namespace dialogs
