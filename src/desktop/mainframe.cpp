#include "mainframe.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <climits>

#include "commands.h"
#include "looks.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "qtui.h"

namespace desktop {
namespace {

constexpr int kMessagePaneWidth = 200;
constexpr int kProgressPaneWidth = 500;
constexpr int kProgressLingerMs = 500;

// Window state and recent files sit directly under the application, beside the
// update's values, where the old program's framework kept them.
QSettings AppStore() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZUNK"),
                   QStringLiteral("Tempex_ZUNK"));
}

QString RecentKey(int i) { return QStringLiteral("Recent File List/File%1").arg(i + 1); }

// For the few toolbar commands the style has no picture of, when the desktop's
// icon theme has none either.
QIcon GlyphIcon(const QString& glyph) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(24);
  painter.setFont(font);
  painter.setPen(QColor(40, 40, 40));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

}  // namespace

QColor ColorFromRef(int ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

int ColorToRef(const QColor& colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Tempex_ZUNK"));
  setAcceptDrops(true);
  SetLook(platform::GetSetting(platform::IntSetting::ApplicationLook));
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  m_gridColor = ColorFromRef(platform::GetSetting(platform::IntSetting::GridColor));
  QSettings store = AppStore();
  for (int i = 0; i < kRecentFiles; ++i) {
    const QString path = store.value(RecentKey(i)).toString();
    if (!path.isEmpty()) m_recent << path;
  }
  RebuildRecentMenu();
  // Looks without a menu entry (a hand-edited setting) leave every item unmarked.
  if (QAction* look = Command(m_look)) look->setChecked(true);
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::Command(int id) const {
  const auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : it->second;
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QString& themeIcon,
                                int standardIcon) {
  auto* action = new QAction(text, this);
  if (!themeIcon.isEmpty()) {
    const QIcon fallback = standardIcon >= 0 ? style()->standardIcon(QStyle::StandardPixmap(standardIcon)) : QIcon();
    action->setIcon(QIcon::fromTheme(themeIcon, fallback));
  }
  if (menu) menu->addAction(action);
  m_commands[id] = action;
  return action;
}

void CMainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  m_fileMenu = file;
  AddCommand(file, ID_FILE_NEW, tr("&New"), "document-new", QStyle::SP_FileIcon)->setShortcut(QKeySequence::New);
  AddCommand(file, ID_FILE_OPEN, tr("&Open..."), "document-open", QStyle::SP_DialogOpenButton)
      ->setShortcut(QKeySequence::Open);
  AddCommand(file, ID_FILE_SAVE, tr("&Save"), "document-save", QStyle::SP_DialogSaveButton)
      ->setShortcut(QKeySequence::Save);
  AddCommand(file, ID_FILE_SAVE_AS, tr("Save &As..."));
  file->addSeparator();
  AddCommand(file, ID_IMPORT_HTML, tr("&Import HTML"))->setShortcut(QKeySequence(tr("Ctrl+I")));
  AddCommand(file, ID_IMPORT_WEB, tr("Import &Web"))->setShortcut(QKeySequence(tr("Ctrl+W")));
  file->addSeparator();
  AddCommand(file, ID_FILE_PRINT, tr("&Print..."), "document-print")->setShortcut(QKeySequence::Print);
  AddCommand(file, ID_FILE_PRINT_PREVIEW, tr("Print Pre&view"), "document-print-preview");
  AddCommand(file, ID_FILE_PRINT_SETUP, tr("P&rint Setup..."));
  m_recentSeparator = file->addSeparator();
  for (int i = 0; i < kRecentFiles; ++i) {
    QAction* recent = AddCommand(file, ID_FILE_MRU_FILE1 + i, QString());
    connect(recent, &QAction::triggered, this, [this, i] {
      if (i < m_recent.size()) Q_EMIT recentFileChosen(m_recent[i]);
    });
  }
  file->addSeparator();
  AddCommand(file, ID_APP_EXIT, tr("E&xit"));
  connect(Command(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  AddCommand(edit, ID_EDIT_CUT, tr("Cu&t"), "edit-cut")->setShortcut(QKeySequence::Cut);
  AddCommand(edit, ID_EDIT_COPY, tr("&Copy"), "edit-copy")->setShortcut(QKeySequence::Copy);
  AddCommand(edit, ID_EDIT_PASTE, tr("&Paste"), "edit-paste")->setShortcut(QKeySequence::Paste);
  edit->addSeparator();
  AddCommand(edit, ID_PREFERENCES, tr("Preferences"));

  QMenu* view = menuBar()->addMenu(tr("&View"));
  m_viewMenu = view;
  QMenu* looks = view->addMenu(tr("&Application Look"));
  QMenu* office2007 = nullptr;
  m_looks = new QActionGroup(this);
  m_looks->setExclusive(true);
  for (const desktop::Look& look : Looks()) {
    if (look.office2007 && !office2007) office2007 = looks->addMenu(tr("Office 200&7"));
    QAction* action = AddCommand(look.office2007 ? office2007 : looks, look.command, QString::fromLatin1(look.menuText));
    action->setCheckable(true);
    m_looks->addAction(action);
    connect(action, &QAction::triggered, this, [this, command = look.command] { SetLook(command); });
  }
  AddCommand(view, ID_GRID_COLOR, tr("Grid Color"));
  connect(Command(ID_GRID_COLOR), &QAction::triggered, this, &CMainFrame::ChooseGridColor);
  connect(view->addAction(tr("Year overview")), &QAction::triggered, this, &CMainFrame::yearOverviewChosen);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  AddCommand(help, ID_WEB_UPDATE, tr("Web Update"));
  AddCommand(help, ID_APP_ABOUT, tr("&About Tempex_ZUNK..."), "help-about", QStyle::SP_MessageBoxQuestion);
}

void CMainFrame::BuildToolBar() {
  QToolBar* bar = addToolBar(tr("Standard"));
  bar->setObjectName(QStringLiteral("Standard"));
  bar->setIconSize(QSize(16, 16));
  // The style draws no scissors, pages or printer: our own glyphs stand in when
  // the desktop's icon theme has none.
  const std::pair<int, const char*> glyphs[] = {
      {ID_EDIT_CUT, "\u2702"}, {ID_EDIT_COPY, "\u2750"}, {ID_EDIT_PASTE, "\u2398"}, {ID_FILE_PRINT, "\u2399"}};
  for (const auto& [id, glyph] : glyphs)
    if (Command(id)->icon().isNull()) Command(id)->setIcon(GlyphIcon(QString::fromUtf8(glyph)));
  for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
                 ID_FILE_PRINT, 0, ID_APP_ABOUT}) {
    if (id == 0)
      bar->addSeparator();
    else
      bar->addAction(Command(id));
  }
  QAction* toggle = bar->toggleViewAction();
  toggle->setText(tr("&Toolbar"));
  m_viewMenu->insertAction(m_viewMenu->actions().value(0), toggle);
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->showMessage(tr("Ready"));
  bar->setMinimumWidth(kMessagePaneWidth);
  m_progress = new QProgressBar(bar);
  m_progress->setFixedWidth(kProgressPaneWidth);
  m_progress->setTextVisible(true);
  m_progress->setVisible(false);
  bar->addPermanentWidget(m_progress);

  auto* toggle = new QAction(tr("&Status Bar"), this);
  toggle->setCheckable(true);
  toggle->setChecked(true);
  connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
  m_viewMenu->insertAction(m_viewMenu->actions().value(1), toggle);
  m_statusToggle = toggle;
}

void CMainFrame::RebuildRecentMenu() {
  for (int i = 0; i < kRecentFiles; ++i) {
    QAction* action = Command(ID_FILE_MRU_FILE1 + i);
    const bool used = i < m_recent.size();
    action->setVisible(used);
    if (used) action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recent[i])));
  }
  m_recentSeparator->setVisible(!m_recent.isEmpty());
  QSettings store = AppStore();
  for (int i = 0; i < kRecentFiles; ++i) {
    if (i < m_recent.size())
      store.setValue(RecentKey(i), m_recent[i]);
    else
      store.remove(RecentKey(i));
  }
}

void CMainFrame::AddToRecentFileList(const QString& path) {
  if (path.isEmpty()) return;
  const QString full = QFileInfo(path).absoluteFilePath();
  m_recent.removeAll(full);
  m_recent.prepend(full);
  while (m_recent.size() > kRecentFiles) m_recent.removeLast();
  RebuildRecentMenu();
}

void CMainFrame::RemoveFromRecentFileList(const QString& path) {
  if (m_recent.removeAll(QFileInfo(path).absoluteFilePath()) + m_recent.removeAll(path) > 0) RebuildRecentMenu();
}

void CMainFrame::SetLook(int command) {
  ApplyLook(command);
  m_look = command;
  if (QAction* action = Command(command)) action->setChecked(true);
  platform::WriteSetting(platform::IntSetting::ApplicationLook, command);
  update();
}

void CMainFrame::ChooseGridColor() {
  QColorDialog dialog(m_gridColor, this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(tr("Grid Color"));
  if (dialog.exec() == QDialog::Accepted) {
    m_gridColor = dialog.selectedColor();
    Q_EMIT gridColorChanged(m_gridColor);
    platform::WriteSetting(platform::IntSetting::GridColor, ColorToRef(m_gridColor));
  }
  update();
}

std::uint32_t CMainFrame::OnProgress(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t,
                                     std::int64_t, std::uint32_t, std::uint32_t reason, void*, void*,
                                     void* data) {
  auto* frame = static_cast<CMainFrame*>(data);
  if (!frame) return platform::PROGRESS_CONTINUE;
  auto send = [frame](int kind, qint64 value) { OnGuiThread([&] { frame->OnProgressMessage(kind, value); }); };
  if (reason == platform::CALLBACK_CHUNK_FINISHED)
    send(0, totalTransferred);
  else if (reason == platform::CALLBACK_STREAM_SWITCH)
    send(1, totalSize);
  if (totalSize == totalTransferred) send(1, -1);
  return platform::PROGRESS_CONTINUE;
}

void CMainFrame::OnProgressMessage(int kind, qint64 value) {
  if (kind == 0) {
    m_progress->setValue(int(qMin<qint64>(value, m_progress->maximum())));
    m_progress->repaint();
  } else if (value == -1) {
    m_progressEnd.start(kProgressLingerMs, this);
  } else {
    m_progressEnd.stop();
    m_progress->setRange(0, int(std::clamp<qint64>(value, 0, INT_MAX)));
    m_progress->setValue(0);
    m_progress->setVisible(true);
  }
}

void CMainFrame::ShowProgress(std::int64_t done, std::int64_t total) {
  if (done < 0) {
    OnProgressMessage(1, -1);
    return;
  }
  if (!ProgressShown() || m_progressEnd.isActive() || m_progress->maximum() != total) OnProgressMessage(1, total);
  OnProgressMessage(0, done);
}

bool CMainFrame::ProgressShown() const { return !m_progress->isHidden(); }

void CMainFrame::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_progressEnd.timerId()) {
    m_progressEnd.stop();
    m_progress->setVisible(false);
    return;
  }
  QMainWindow::timerEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_workerRunning && m_workerRunning()) {
    event->ignore();
    return;
  }
  SaveWindowState();
  QMainWindow::closeEvent(event);
}

void CMainFrame::RestoreWindowState() {
  QSettings store = AppStore();
  if (!restoreGeometry(store.value(QStringLiteral("MainFrame/Geometry")).toByteArray())) resize(1100, 760);
  restoreState(store.value(QStringLiteral("MainFrame/State")).toByteArray());
  m_statusToggle->setChecked(store.value(QStringLiteral("MainFrame/StatusBar"), true).toBool());
}

void CMainFrame::SaveWindowState() const {
  QSettings store = AppStore();
  store.setValue(QStringLiteral("MainFrame/Geometry"), saveGeometry());
  store.setValue(QStringLiteral("MainFrame/State"), saveState());
  store.setValue(QStringLiteral("MainFrame/StatusBar"), m_statusToggle->isChecked());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  Q_EMIT filesDropped(paths);
}

}  // namespace desktop
