/*
 * A dock panel that lists the month check's findings for the document's month, one row per finding
 * with its day, kind and message. Refresh recomputes the findings from the document's month and
 * path and rebuilds the list, keeping the user's current finding. It runs at construction and
 * whenever the document refreshes its views or changes its path name. Each row stores its index
 * into m_findings, which GoTo uses to move the month view to the finding's cell. GoOn asks the
 * user before a closing step when findings remain; LookAt brings the panel forward.
 */
#include "monthcheckpanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <optional>

#include "app/document.h"
#include "model/calendar.h"
#include "model/ctempex.h"
#include "monthview.h"
#include "platform/ui.h"

namespace desktop {
namespace {

// Column indices of the list; kColumns is their count, 3.
enum Column { kDay, kKind, kMessage, kColumns };

// Which finding an item shows; the "nothing found" line has none.
constexpr int kFindingRole = Qt::UserRole;

// A kind the switch does not handle gets an empty label.
QString KindLabel(app::FindingKind kind) {
  switch (kind) {
    case app::FindingKind::NoName: return CMonthCheckPanel::tr("No name");
    case app::FindingKind::BalanceChain: return CMonthCheckPanel::tr("Balance chain");
    case app::FindingKind::TooManyMissingStamps: return CMonthCheckPanel::tr("Too many missing stamps");
    case app::FindingKind::TooManyDiversi: return CMonthCheckPanel::tr("Too many \"Diversi\"");
    case app::FindingKind::ToJustify: return CMonthCheckPanel::tr("To justify");
    case app::FindingKind::UnpairedStamps: return CMonthCheckPanel::tr("Unpaired stamps");
    case app::FindingKind::TripUnset: return CMonthCheckPanel::tr("Trip times missing");
  }
  return QString();
}

// Three findings, for example, read "Month check: 3 findings".
QString CountText(std::size_t count) {
  if (count == 0) return CMonthCheckPanel::tr("Month check: nothing found");
  if (count == 1) return CMonthCheckPanel::tr("Month check: 1 finding");
  return CMonthCheckPanel::tr("Month check: %1 findings").arg(count);
}

}  // namespace

CMonthCheckPanel::CMonthCheckPanel(app::CTempex_ZUNKDoc& doc, CMonthView& view, QWidget* parent)
    : QDockWidget(tr("Month check"), parent), m_doc(doc), m_view(view) {
  setObjectName(QStringLiteral("MonthCheck"));
  toggleViewAction()->setText(tr("&Month check"));
  m_list = new QTreeWidget(this);
  m_list->setAccessibleName(tr("Month check findings"));
  m_list->setColumnCount(kColumns);
  m_list->setHeaderLabels({tr("Day"), tr("Kind"), tr("What is wrong")});
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->header()->setSectionResizeMode(kDay, QHeaderView::ResizeToContents);
  m_list->header()->setSectionResizeMode(kKind, QHeaderView::ResizeToContents);
  m_list->header()->setStretchLastSection(true);
  setWidget(m_list);
  m_status = new QLabel(this);
  m_status->setAccessibleName(tr("Month check count"));

  // Double-click and Enter both activate an item.
  connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // The "nothing found" row carries no index, so it gives an invalid value here and nothing
    // happens.
    const QVariant index = item->data(kDay, kFindingRole);
    if (index.isValid()) GoTo(index.toULongLong());
  });
  // Every change of the month ends in a refresh of the views; a worker raises
  // it on this thread while it waits. The month read here is always the
  // user's thread's own.
  connect(&m_doc, &app::CTempex_ZUNKDoc::updateAllViews, this, [this] { Refresh(); });
  connect(&m_doc, &app::CTempex_ZUNKDoc::pathNameChanged, this, [this] { Refresh(); });
  connect(&m_doc, &app::CTempex_ZUNKDoc::findingsToLookAt, this, &CMonthCheckPanel::LookAt);
  Refresh();
}

void CMonthCheckPanel::Refresh() {
  // The finding the user stands on stays chosen while it remains.
  const QTreeWidgetItem* current = m_list->currentItem();
  // The chosen finding is copied before clear deletes the items. It is matched again by day and
  // kind, because indices can change when the findings are recomputed.
  const QVariant was = current ? current->data(kDay, kFindingRole) : QVariant();
  std::optional<app::Finding> chosen;
  if (was.isValid() && was.toULongLong() < m_findings.size()) chosen = m_findings[was.toULongLong()];

  const model::CTempex& month = m_doc.Month();
  m_findings = app::CheckMonth(month, m_doc.GetPathName());
  m_list->clear();
  QTreeWidgetItem* keep = nullptr;
  for (std::size_t i = 0; i < m_findings.size(); ++i) {
    const app::Finding& f = m_findings[i];
    QString day = tr("Month");
    // A day outside the month, such as a month-wide finding's, shows as "Month". Otherwise the
    // weekday name is followed by the day number padded to two digits, so day index 4 shows as 05.
    if (f.day >= 0 && f.day < month.GetSize())
      day = QStringLiteral("%1 %2").arg(model::GetWeekdayName(month[f.day])).arg(f.day + 1, 2, 10, QLatin1Char('0'));
    auto* item = new QTreeWidgetItem(m_list, {day, KindLabel(f.kind), f.message});
    item->setData(kDay, kFindingRole, QVariant::fromValue<qulonglong>(i));
    item->setToolTip(kMessage, f.message);
    // When several findings share the day and kind, the last of them becomes current.
    if (chosen && chosen->day == f.day && chosen->kind == f.kind) keep = item;
  }
  if (m_findings.empty()) {
    auto* none =
        new QTreeWidgetItem(m_list, {QString(), QString(), tr("Nothing found: the month is ready to go out.")});
    // With no flags the row cannot be selected or activated.
    none->setFlags(Qt::NoItemFlags);
  }
  if (keep) m_list->setCurrentItem(keep);
  m_status->setText(CountText(m_findings.size()));
}

void CMonthCheckPanel::GoTo(std::size_t index) {
  // An index outside the findings, or a running worker, leaves the view as it is.
  if (index >= m_findings.size() || m_doc.IsWorkerRunning()) return;
  const app::Finding f = m_findings[index];
  m_view.GoToCell(grid::CGrid::kMainLevel, f.row, f.column);
  m_view.setFocus(Qt::OtherFocusReason);
  // A finding of kind ToJustify also opens the justification editor for its day.
  if (f.kind == app::FindingKind::ToJustify) m_doc.EditGiust(0, f.day);
}

bool CMonthCheckPanel::GoOn(app::CloseStep step, platform::UserInterface& ui) {
  // Refreshing first makes the question count the month as it is now.
  Refresh();
  const QString question = app::FindingsQuestion(m_findings.size(), step);
  // An empty question lets the step go on without asking; Yes does too. No shows the panel and
  // stops the step.
  if (question.isEmpty() ||
      ui.MessageBox(question, platform::MsgIcon::Question, platform::MsgButtons::YesNo) == platform::IDYES)
    return true;
  LookAt();
  return false;
}

void CMonthCheckPanel::LookAt() {
  show();
  raise();
  // When nothing is current, the first finding is selected; the "nothing found" row is never
  // chosen.
  if (!m_list->currentItem() && !m_findings.empty()) m_list->setCurrentItem(m_list->topLevelItem(0));
  m_list->setFocus(Qt::OtherFocusReason);
}

}  // namespace desktop
