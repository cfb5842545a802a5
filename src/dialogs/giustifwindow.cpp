/*
 * A Qt window over model::CGiustifDlg: it lays out, in dialog units, the day's shown times, the
 * kind list, four time fields, the reason and two Codice30 boxes, and copies the model's fields
 * into these controls and back. Each button or kind change reads the controls into the model, lets
 * the model's method decide, then either writes the model back into the controls or ends the
 * window with the value the model returns. CWindowReviewHost runs the window on the GUI thread,
 * blocking a caller on another thread until it closes.
 */
#include "dialogs/giustifwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "dialogs/dlulayout.h"
#include "model/calendar.h"
#include "model/giustifdlg.h"
#include "platform/colours.h"

namespace dialogs {

using model::CGiustifDlg;

namespace {

// The given alignment is combined with vertical centring so the text sits in the middle of its
// rectangle's height.
QLabel* Text(QWidget* parent, const QString& text, Qt::Alignment align, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(align | Qt::AlignVCenter);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

CGiustifWindow::CGiustifWindow(CGiustifDlg& dlg, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_dlg(dlg), m_ui(ui) {
  Build();
  // The first layout of the run keeps what LoadFromDay put in the fields.
  WriteControls();
  // OnInitDialog can change the model's fields, so they are written into the controls a second
  // time after it.
  m_dlg.OnInitDialog();
  WriteControls();
}

CGiustifWindow::~CGiustifWindow() = default;

void CGiustifWindow::Build() {
  setWindowTitle(tr("Giustifica"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);

  // The client area is 382 by 185 dialog units; at 1.5 by 1.5 px a unit that is 573 by about 278
  // px.
  auto* layout = new CDluLayout(this, QSize(382, 185));
  const auto centre = Qt::AlignHCenter;
  const auto left = Qt::AlignLeft;

  // The frame first, so the controls inside it stack above it.
  auto* group = new QGroupBox(this);
  layout->AddWidget(group, QRect(6, 56, 370, 91));

  m_ok = new QPushButton(tr("OK"), this);
  m_ok->setObjectName(QStringLiteral("ok"));
  m_ok->setDefault(true);
  layout->AddWidget(m_ok, QRect(166, 159, 50, 14));
  m_ignora = new QPushButton(tr("Ignora"), this);
  m_ignora->setObjectName(QStringLiteral("ignora"));
  layout->AddWidget(m_ignora, QRect(58, 159, 50, 14));
  m_termina = new QPushButton(tr("Termina"), this);
  m_termina->setObjectName(QStringLiteral("termina"));
  layout->AddWidget(m_termina, QRect(274, 159, 50, 14));

  m_dayLabel = Text(this, QStringLiteral("DOM 31"), centre, "dayLabel");
  // "DOM 31" and the "12:10" texts below only fill the labels until WriteControls puts the model's
  // texts in.
  layout->AddWidget(m_dayLabel, QRect(10, 30, 30, 10), centre);

  static const char* const kHeads[] = {"ENT", "USC", "ENT", "USC", "ENT", "USC"};
  for (int i = 0; i < 6; ++i) {
    // Six columns 30 units wide, from x 40 for i 0 to x 190 for i 5, each with its head above its
    // time.
    const int x = 40 + 30 * i;
    layout->AddWidget(Text(this, QString::fromLatin1(kHeads[i]), centre), QRect(x, 20, 30, 8), centre);
    m_shown[i] = Text(this, QStringLiteral("12:10"), centre);
    layout->AddWidget(m_shown[i], QRect(x, 30, 30, 10), centre);
  }
  for (int i = 6; i < 9; ++i) {
    m_shown[i] = Text(this, QStringLiteral("12:10"), centre);
    // Indices 6 to 8 sit at x 225, 255 and 285; index 8 is the one WriteControls marks in red.
    layout->AddWidget(m_shown[i], QRect(225 + 30 * (i - 6), 30, 30, 10), centre);
  }
  for (int i = 0; i < 9; ++i) m_shown[i]->setObjectName(QStringLiteral("shown%1").arg(i));
  layout->AddWidget(Text(this, tr("Presenza"), left), QRect(225, 10, 30, 8), left);
  layout->AddWidget(Text(this, tr("in più"), centre), QRect(225, 20, 30, 8), centre);
  layout->AddWidget(Text(this, tr("Elast."), centre), QRect(255, 20, 30, 8), centre);
  layout->AddWidget(Text(this, tr("Assenze"), centre), QRect(271, 10, 30, 8), centre);
  layout->AddWidget(Text(this, tr("da Giust."), left), QRect(285, 20, 30, 8), left);

  m_giustif = new QCheckBox(this);
  m_giustif->setObjectName(QStringLiteral("giustif"));
  // Both boxes only show the model's state; ReadControls never reads them back.
  m_giustif->setEnabled(false);
  layout->AddWidget(m_giustif, QRect(325, 30, 16, 8));
  layout->AddWidget(Text(this, tr("Giustif."), centre), QRect(315, 20, 30, 8), centre);
  m_pranzo = new QCheckBox(this);
  m_pranzo->setObjectName(QStringLiteral("pranzo"));
  m_pranzo->setEnabled(false);
  layout->AddWidget(m_pranzo, QRect(355, 30, 16, 8));
  layout->AddWidget(Text(this, tr("Pranzo"), centre), QRect(345, 20, 30, 8), centre);

  m_kind = new QComboBox(this);
  m_kind->setObjectName(QStringLiteral("kind"));
  m_kind->addItems(CGiustifDlg::KindNames());
  // As many visible items as there are kinds, so the open list shows each kind without scrolling.
  m_kind->setMaxVisibleItems(CGiustifDlg::KIND_COUNT);
  // The closed list is one line high; the open one is the combo box's own.
  layout->AddWidget(m_kind, QRect(120, 65, 135, 14));

  for (int i = 0; i < 4; ++i) {
    const int x = 120 + 35 * i;
    m_timeLabel[i] = Text(this, QString(), centre);
    m_timeLabel[i]->setObjectName(QStringLiteral("timeLabel%1").arg(i));
    layout->AddWidget(m_timeLabel[i], QRect(x, 90, 30, 8), centre);
    m_time[i] = new QLineEdit(this);
    m_time[i]->setObjectName(QStringLiteral("time%1").arg(i));
    m_time[i]->setAlignment(Qt::AlignCenter);
    layout->AddWidget(m_time[i], QRect(x, 100, 30, 12));
  }
  static const char16_t* const kTimeLabels[] = {u"ENT", u"USC", u"ENT", u"USC"};
  // These labels are replaced with the model's m_strTimeLabel texts whenever WriteControls runs.
  for (int i = 0; i < 4; ++i) m_timeLabel[i]->setText(QString::fromUtf16(kTimeLabels[i]));

  m_reasonLabel = Text(this, tr("Motivo"), centre, "reasonLabel");
  layout->AddWidget(m_reasonLabel, QRect(130, 120, 115, 8), centre);
  m_reason = new QLineEdit(this);
  m_reason->setObjectName(QStringLiteral("reason"));
  // WriteControls also cuts the model's reason to this many characters before showing it.
  m_reason->setMaxLength(CGiustifDlg::REASON_MAX_CHARS);
  layout->AddWidget(m_reason, QRect(120, 130, 135, 12));

  m_warning = Text(this, QStringLiteral("Static"), centre, "warning");
  layout->AddWidget(m_warning, QRect(56, 48, 257, 8), centre);

  for (int i = 0; i < 2; ++i) {
    m_codice30[i] = new QCheckBox(tr("Codice30"), this);
    m_codice30[i]->setObjectName(i == 0 ? QStringLiteral("codice30First") : QStringLiteral("codice30Second"));
    layout->AddWidget(m_codice30[i], QRect(i == 0 ? 165 : 237, 116, 43, 8), left);
  }

  QWidget::setTabOrder(m_ok, m_ignora);
  QWidget::setTabOrder(m_ignora, m_termina);
  QWidget::setTabOrder(m_termina, m_kind);
  QWidget::setTabOrder(m_kind, m_time[0]);
  for (int i = 0; i < 3; ++i) QWidget::setTabOrder(m_time[i], m_time[i + 1]);
  QWidget::setTabOrder(m_time[3], m_reason);
  QWidget::setTabOrder(m_reason, m_codice30[0]);
  QWidget::setTabOrder(m_codice30[0], m_codice30[1]);

  connect(m_ok, &QPushButton::clicked, this, &CGiustifWindow::OnOK);
  // Ignora goes through reject, the same path Escape takes, so both end with OnCancel's result.
  connect(m_ignora, &QPushButton::clicked, this, &CGiustifWindow::reject);
  connect(m_termina, &QPushButton::clicked, this, &CGiustifWindow::OnTermina);
  connect(m_kind, &QComboBox::currentIndexChanged, this, &CGiustifWindow::OnSelchangeKind);
}

QString CGiustifWindow::Title() const {
  // The day in full, so the window says which day it is about even where the
  // month sheet is hidden behind it.
  QString day = m_dlg.m_strDayLabel;
  model::LocalDate date;
  // The day label gains the month name and year only when the model has a day whose date converts;
  // otherwise the label alone is used.
  if (m_dlg.m_pDay != nullptr && model::GetLocalDate(m_dlg.m_pDay->m_date, date))
    day = QStringLiteral("%1 %2 %3").arg(m_dlg.m_strDayLabel, model::MonthName(date.month)).arg(date.year);
  const int left = m_dlg.m_nReviewLeft;
  // A negative count gives the day alone; 0 names the last day, 1 the singular, and e.g. 3 gives
  // "3 more days to review".
  if (left < 0) return tr("Giustifica - %1").arg(day);
  if (left == 0) return tr("Giustifica - %1 - the last day to review").arg(day);
  if (left == 1) return tr("Giustifica - %1 - 1 more day to review").arg(day);
  return tr("Giustifica - %1 - %2 more days to review").arg(day).arg(left);
}

void CGiustifWindow::WriteControls() {
  // Without the blocker, setting the current index below would emit currentIndexChanged and run
  // OnSelchangeKind again while the controls are being written.
  const QSignalBlocker block(m_kind);
  setWindowTitle(Title());
  m_dayLabel->setText(m_dlg.m_strDayLabel);
  m_giustif->setChecked(m_dlg.m_bGiustif != 0);
  m_pranzo->setChecked(m_dlg.m_bPranzo != 0);
  m_reason->setText(m_dlg.m_strReason.left(CGiustifDlg::REASON_MAX_CHARS));
  // A kind outside 0 to KIND_COUNT-1 shows the first entry; e.g. -1 shows entry 0, and the next
  // ReadControls stores 0 in the model.
  m_kind->setCurrentIndex(m_dlg.m_nKind >= 0 && m_dlg.m_nKind < CGiustifDlg::KIND_COUNT ? m_dlg.m_nKind : 0);
  m_warning->setText(m_dlg.m_strWarning);
  m_codice30[0]->setChecked(m_dlg.m_bCodice30First != 0);
  m_codice30[1]->setChecked(m_dlg.m_bCodice30Second != 0);
  const model::GiustifVisible& visible = m_dlg.m_visible;
  for (int i = 0; i < 4; ++i) {
    m_time[i]->setText(m_dlg.m_strTime[i]);
    m_timeLabel[i]->setText(m_dlg.m_strTimeLabel[i]);
    m_time[i]->setVisible(visible.timeField[i]);
    m_timeLabel[i]->setVisible(visible.timeLabel[i]);
  }
  m_reasonLabel->setVisible(visible.reasonLabel);
  m_reason->setVisible(visible.reasonField);
  for (int i = 0; i < 2; ++i) m_codice30[i]->setVisible(visible.codice30[i]);
  for (int i = 0; i < 9; ++i) m_shown[i]->setText(m_dlg.m_strShown[i]);

  // The absence still to justify stands out on red while there is one.
  // The red is the window's own, so is the text on it: a dark look's light text
  // would not read on red.
  QLabel* absence = m_shown[8];
  const bool red = m_dlg.IsAbsenceHighlighted();
  QPalette palette;  // nothing set: the label follows the window
  if (red) {
    palette = absence->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(platform::kAbsenceMark.background));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(platform::kAbsenceMark.text));
  }
  absence->setPalette(palette);
  // The background is filled only while red; otherwise the label draws none of its own.
  absence->setAutoFillBackground(red);
}

void CGiustifWindow::ReadControls() {
  // Only the controls the user can edit are read; the shown times, the day label and the two
  // disabled boxes are output only.
  m_dlg.m_strReason = m_reason->text();
  m_dlg.m_nKind = m_kind->currentIndex();
  m_dlg.m_bCodice30First = m_codice30[0]->isChecked() ? 1 : 0;
  m_dlg.m_bCodice30Second = m_codice30[1]->isChecked() ? 1 : 0;
  for (int i = 0; i < 4; ++i) m_dlg.m_strTime[i] = m_time[i]->text();
}

void CGiustifWindow::OnSelchangeKind() {
  // The model sees the current edits before it reacts to the new kind, and the controls then show
  // what it changed.
  ReadControls();
  m_dlg.OnSelchangeKind();
  WriteControls();
}

void CGiustifWindow::OnOK() {
  ReadControls();
  // When the model's OnOK returns false the window stays open with what was typed.
  if (!m_dlg.OnOK(m_ui)) return;
  done(CGiustifDlg::RESULT_OK);
}

void CGiustifWindow::reject() { done(m_dlg.OnCancel()); }

void CGiustifWindow::OnTermina() { done(m_dlg.OnTermina()); }

void CGiustifWindow::closeEvent(QCloseEvent* event) {
  // The event is accepted and done() ends exec with the value OnClose returns.
  event->accept();
  done(m_dlg.OnClose());
}

void CGiustifWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Opened from a worker's review pass the window may come up behind the main
  // window; it belongs in front.
  raise();
  activateWindow();
  m_kind->setFocus();
}

int RunGiustifDialog(CGiustifDlg& dlg, platform::UserInterface& ui, QWidget* parent) {
  // The window lives on the stack; exec returns the value passed to done by one of the handlers
  // above.
  CGiustifWindow window(dlg, ui, parent);
  return window.exec();
}

CWindowReviewHost::CWindowReviewHost(platform::UserInterface& ui, QWidget* parent) : m_ui(ui), m_parent(parent) {}

int CWindowReviewHost::RunModal(CGiustifDlg& dlg) {
  QObject* gui = qApp;
  // Without an application object no window is shown and the review gets RESULT_TERMINA.
  if (gui == nullptr) return CGiustifDlg::RESULT_TERMINA;
  auto run = [this, &dlg] { return RunGiustifDialog(dlg, m_ui, m_parent.data()); };
  // On the GUI thread the window runs directly; from any other thread the call is queued to the
  // GUI thread and this thread waits for its value.
  if (QThread::currentThread() == gui->thread()) return run();
  int result = CGiustifDlg::RESULT_TERMINA;
  // m_parent.data() is null once the parent widget is gone, and the window then opens without a
  // parent.
  QMetaObject::invokeMethod(gui, run, Qt::BlockingQueuedConnection, &result);
  return result;
}

}  // namespace dialogs
