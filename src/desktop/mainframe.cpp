/*
 * Builds the application's main window and keeps its per-window state. The constructor runs
 * BuildMenus, then BuildToolBar, then BuildStatusBar, in that order: the later two look up actions
 * that AddCommand registered in m_commands and insert their toggles into the View menu that
 * BuildMenus made. Other code reaches every command through Command(id) and connects to the
 * returned action. Progress runs through OnProgressMessage, with a QBasicTimer whose expiry
 * timerEvent turns into hiding the bar. The look, the grid colour and the window state are kept in
 * the platform settings, and two optional guards decide in closeEvent whether the window may
 * close.
 */
#include "mainframe.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <climits>

#include "app/recentfiles.h"
#include "commands.h"
#include "looks.h"
#include "platform/settings.h"

namespace desktop {
namespace {

// Minimum width of the whole status bar, in pixels.
constexpr int kMessagePaneWidth = 200;
// Fixed width of the progress bar in the status bar, in pixels.
constexpr int kProgressPaneWidth = 500;
// Delay in milliseconds between the end message (kind 1 with -1) and timerEvent hiding the bar.
constexpr int kProgressLingerMs = 500;

// Pictures for the toolbar commands the style has none of, used when the
// desktop's icon theme has none either: scissors, two sheets, a clipboard and
// a printer, drawn in 16 x 16.
enum class Picture { Cut, Copy, Paste, Print };

// The coordinates below are in 16 x 16 logical units on a 32 x 32 pixmap of device pixel ratio 2,
// so the picture keeps its detail on high-density screens. Offsets such as 2.5 put the 1.2-wide
// pen across whole pixel rows.
QIcon DrawnIcon(Picture picture) {
  QPixmap pixmap(32, 32);
  pixmap.setDevicePixelRatio(2);
  // A new QPixmap's contents are undefined, so it is cleared before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(50, 50, 50);
  p.setPen(QPen(ink, 1.2));
  switch (picture) {
    case Picture::Cut:
      p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
      p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
      // The rings are filled after the blades are drawn, so they cover the blade ends.
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
      p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
      break;
    case Picture::Copy:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 1.5, 7, 9));
      p.drawRect(QRectF(6.5, 5.5, 7, 9));
      break;
    case Picture::Paste:
      // The board is drawn first, then the sheet on it, then the dark clip last so it lies over
      // the board's top edge.
      p.setBrush(QColor(196, 160, 100));
      p.drawRoundedRect(QRectF(2.5, 2.5, 10, 12), 1, 1);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6.5, 6.5, 7, 8));
      p.setBrush(ink);
      p.drawRect(QRectF(5, 1, 5, 2.5));
      break;
    case Picture::Print:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(QColor(170, 170, 170));
      p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      break;
  }
  return QIcon(pixmap);
}

// The style's picture for a command the icon theme has none of, made when it is
// first drawn: the style reads every size of a picture at once (and its first
// read loads every image-format plugin), while the first paint shows only the
// toolbar's few. Made from the application's style of that moment, as the
// eager icon was from the style of its.
class StyleIconEngine final : public QIconEngine {
 public:
  // Only the picture id is kept; nothing is read from the style until a paint or size query
  // arrives.
  explicit StyleIconEngine(QStyle::StandardPixmap picture) : m_picture(picture) {}

  // The copy carries m_made and m_icon, so a clone taken after first use does not ask the style
  // again.
  QIconEngine* clone() const override { return new StyleIconEngine(*this); }  // QIcon owns its engine
  QString key() const override { return QStringLiteral("StyleIconEngine"); }
  // Reports non-null without making the icon, so QIcon::isNull checks such as the one in
  // BuildToolBar do not trigger the style's load.
  bool isNull() override { return false; }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  // The scale is passed on, so high-density screens get a pixmap of the right device pixel ratio.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }

 private:
  // Made on the first call from any of the overrides above and reused afterwards. A style set
  // before the first paint is therefore the one used.
  const QIcon& Icon() {
    if (!m_made) {
      m_icon = QApplication::style()->standardIcon(m_picture);
      m_made = true;
    }
    return m_icon;
  }

  QStyle::StandardPixmap m_picture;
  QIcon m_icon;
  bool m_made = false;
};

}  // namespace

// Byte 0 is red, byte 1 green, byte 2 blue, and higher bits are ignored. For example, 0x00336699
// gives red 0x99, green 0x66 and blue 0x33.
QColor ColorFromRef(int ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

// The inverse of ColorFromRef, with alpha dropped. Red 0x99, green 0x66 and blue 0x33 give
// 0x336699.
int ColorToRef(const QColor& colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Tempex_ZUNK"));
  setAcceptDrops(true);
  // This runs before any menu exists, so Command finds no action to check here. The last line of
  // the constructor marks the look once the menus are built.
  SetLook(platform::GetSetting(platform::IntSetting::ApplicationLook));
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  // F10 opens the first menu, as it does on the desktops users know.
  auto* menuKey = new QAction(this);
  menuKey->setObjectName(QStringLiteral("menuKey"));
  menuKey->setShortcut(QKeySequence(Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WindowShortcut);
  addAction(menuKey);
  // Makes the first menu of the bar the active one. With an empty menu bar the key does nothing.
  connect(menuKey, &QAction::triggered, this, [this] {
    const QList<QAction*> menus = menuBar()->actions();
    if (!menus.isEmpty()) menuBar()->setActiveAction(menus.front());
  });
  m_gridColor = ColorFromRef(platform::GetSetting(platform::IntSetting::GridColor));
  // Must follow BuildMenus: it fills the recent-file actions and the separator made there.
  ReloadRecentFiles();
  // Looks without a menu entry (a hand-edited setting) leave every item unmarked.
  if (QAction* look = Command(m_look)) look->setChecked(true);
}

CMainFrame::~CMainFrame() = default;

// Returns nullptr for an id never passed to AddCommand. BuildToolBar and others dereference the
// result unchecked, relying on BuildMenus having added those ids.
QAction* CMainFrame::Command(int id) const {
  const auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : it->second;
}

// A null menu gives an action in no menu, as for Cancel. An id added twice overwrites the map
// entry, and the earlier action stays a child of the window. An empty themeIcon leaves the action
// without an icon, and standardIcon -1 gives no style fallback.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QString& themeIcon, int standardIcon) {
  auto* action = new QAction(text, this);
  if (!themeIcon.isEmpty()) {
    // The fallback is the lazy style engine, so a theme that has the icon never makes the style
    // read its picture.
    const QIcon fallback =
        standardIcon >= 0 ? QIcon(new StyleIconEngine(QStyle::StandardPixmap(standardIcon))) : QIcon();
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
  AddCommand(file, ID_FILE_SAVE_AS, tr("Save &As..."), "document-save-as")->setShortcut(QKeySequence::SaveAs);
  AddCommand(file, ID_FILE_HISTORY, tr("&History..."), "document-open-recent");
  file->addSeparator();
  AddCommand(file, ID_IMPORT_HTML, tr("&Import HTML"))->setShortcut(QKeySequence(tr("Ctrl+I")));
  AddCommand(file, ID_IMPORT_WEB, tr("Import &Web"))->setShortcut(QKeySequence(tr("Ctrl+W")));
  file->addSeparator();
  AddCommand(file, ID_FILE_PRINT, tr("&Print..."), "document-print")->setShortcut(QKeySequence::Print);
  AddCommand(file, ID_FILE_PRINT_PREVIEW, tr("Print Pre&view"), "document-print-preview");
  AddCommand(file, ID_FILE_PRINT_SETUP, tr("P&rint Setup..."));
  // Kept so that RebuildRecentMenu can hide it while the recent list is empty.
  m_recentSeparator = file->addSeparator();
  // One fixed action per slot with consecutive ids from ID_FILE_MRU_FILE1. They start without
  // text, and RebuildRecentMenu names, shows or hides them.
  for (int i = 0; i < app::RECENT_FILES_MAX; ++i) {
    QAction* recent = AddCommand(file, ID_FILE_MRU_FILE1 + i, QString());
    connect(recent, &QAction::triggered, this, [this, i] {
      // The slot's index is captured, not a path, and is checked against the list as it is at
      // trigger time. A list that shrank after the menu was built therefore emits nothing for a
      // vanished slot.
      if (i < m_recent.size()) Q_EMIT recentFileChosen(m_recent[i]);
    });
  }
  file->addSeparator();
  AddCommand(file, ID_APP_EXIT, tr("E&xit"), "application-exit")->setShortcut(QKeySequence::Quit);
  // Closing goes through closeEvent, so the guards still apply.
  connect(Command(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // Lets the application set the Edit commands' states just before the menu shows.
  connect(edit, &QMenu::aboutToShow, this, &CMainFrame::editMenuAboutToShow);
  AddCommand(edit, ID_EDIT_UNDO, tr("&Undo"), "edit-undo")->setShortcut(QKeySequence::Undo);
  // Ctrl+Shift+Z and Ctrl+Y both redo, whatever the desktop's own binding is
  // (it names one of them, or both): users know either from other programs.
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  // Each key is appended only when the platform's list lacks it. If the desktop binds only
  // Ctrl+Shift+Z, Ctrl+Y is added and Redo gets two shortcuts, with no duplicates.
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
    if (!redoKeys.contains(key)) redoKeys << key;
  AddCommand(edit, ID_EDIT_REDO, tr("&Redo"), "edit-redo")->setShortcuts(redoKeys);
  // Undo and Redo start disabled.
  Command(ID_EDIT_UNDO)->setEnabled(false);
  Command(ID_EDIT_REDO)->setEnabled(false);
  edit->addSeparator();
  AddCommand(edit, ID_EDIT_CUT, tr("Cu&t"), "edit-cut")->setShortcut(QKeySequence::Cut);
  AddCommand(edit, ID_EDIT_COPY, tr("&Copy"), "edit-copy")->setShortcut(QKeySequence::Copy);
  AddCommand(edit, ID_EDIT_PASTE, tr("&Paste"), "edit-paste")->setShortcut(QKeySequence::Paste);
  edit->addSeparator();
  AddCommand(edit, ID_PREFERENCES, tr("Pr&eferences"));

  QMenu* view = menuBar()->addMenu(tr("&View"));
  m_viewMenu = view;
  QMenu* looks = view->addMenu(tr("&Application Look"));
  QMenu* office2007 = nullptr;
  // With an exclusive group, checking one look unchecks the one checked before.
  m_looks = new QActionGroup(this);
  m_looks->setExclusive(true);
  for (const desktop::Look& look : Looks()) {
    // The submenu is made only when the first Office 2007 look comes up, so it never exists empty
    // and sits where that look falls in the list.
    if (look.office2007 && !office2007) office2007 = looks->addMenu(tr("Office 200&7"));
    QAction* action =
        AddCommand(look.office2007 ? office2007 : looks, look.command, QString::fromLatin1(look.menuText));
    action->setCheckable(true);
    m_looks->addAction(action);
    // The look's command is captured by value; the Look entry itself is not kept.
    connect(action, &QAction::triggered, this, [this, command = look.command] { SetLook(command); });
  }
  AddCommand(view, ID_GRID_COLOR, tr("&Grid Color"));
  connect(Command(ID_GRID_COLOR), &QAction::triggered, this, &CMainFrame::ChooseGridColor);
  // This action is not in m_commands, so Command cannot find it; it only raises the signal.
  connect(view->addAction(tr("&Year overview")), &QAction::triggered, this, &CMainFrame::yearOverviewChosen);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  AddCommand(help, ID_HELP, tr("&Manual"), "help-contents", QStyle::SP_DialogHelpButton)
      ->setShortcut(QKeySequence::HelpContents);
  AddCommand(help, ID_WEB_UPDATE, tr("&Web Update"));
  AddCommand(help, ID_APP_ABOUT, tr("&About Tempex_ZUNK..."), "help-about", QStyle::SP_MessageBoxQuestion);
}

void CMainFrame::BuildToolBar() {
  QToolBar* bar = addToolBar(tr("Standard"));
  bar->setObjectName(QStringLiteral("Standard"));
  // Matches the 16 x 16 logical size of DrawnIcon's pictures.
  bar->setIconSize(QSize(16, 16));
  const std::pair<int, Picture> pictures[] = {{ID_EDIT_CUT, Picture::Cut},
                                              {ID_EDIT_COPY, Picture::Copy},
                                              {ID_EDIT_PASTE, Picture::Paste},
                                              {ID_FILE_PRINT, Picture::Print}};
  // These four commands get no style fallback in BuildMenus, so their icon is null exactly when
  // the icon theme lacks the name. Only then is the drawn picture used.
  for (const auto& [id, picture] : pictures)
    if (Command(id)->icon().isNull()) Command(id)->setIcon(DrawnIcon(picture));
  // 0 stands for a separator, so no command id in the list may be 0.
  for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                           ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT}) {
    if (id == 0)
      bar->addSeparator();
    else
      bar->addAction(Command(id));
  }
  QAction* toggle = bar->toggleViewAction();
  toggle->setText(tr("&Toolbar"));
  // value(0) is the first View item, the Application Look submenu, so the toolbar's toggle becomes
  // the first item. On an empty menu value(0) is nullptr and the toggle is appended.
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
  // Hidden until OnProgressMessage receives a total.
  m_progress->setVisible(false);
  bar->addPermanentWidget(m_progress);
  // Long work (an import, the mail step) can be stopped from the keyboard too.
  QAction* cancel = AddCommand(nullptr, ID_CANCEL_WORK, tr("Cancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  cancel->setShortcutContext(Qt::WindowShortcut);
  cancel->setEnabled(false);
  addAction(cancel);
  m_cancel = new QPushButton(tr("Cancel"), bar);
  m_cancel->setVisible(false);
  // The button triggers the action, so the button and Escape reach the same handlers.
  connect(m_cancel, &QPushButton::clicked, cancel, &QAction::trigger);
  bar->addPermanentWidget(m_cancel);

  auto* toggle = new QAction(tr("&Status Bar"), this);
  toggle->setCheckable(true);
  toggle->setChecked(true);
  connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
  // After BuildToolBar has put its toggle at index 0, index 1 places this toggle second in the
  // View menu. This depends on BuildToolBar running first.
  m_viewMenu->insertAction(m_viewMenu->actions().value(1), toggle);
  // Kept for AddPanel, which places panel toggles after it, and for saving and restoring the
  // window state.
  m_statusToggle = toggle;
}

void CMainFrame::AddPanel(QDockWidget* panel, QWidget* statusPane) {
  addDockWidget(Qt::BottomDockWidgetArea, panel);
  const QList<QAction*> items = m_viewMenu->actions();
  // Inserts right after the status bar's toggle, so each later panel's toggle comes above those of
  // earlier panels.
  m_viewMenu->insertAction(items.value(items.indexOf(m_statusToggle) + 1), panel->toggleViewAction());
  // Index 0 puts the pane left of every permanent widget already there, including the progress bar
  // and Cancel; a later pane goes left of earlier ones.
  if (statusPane) statusBar()->insertPermanentWidget(0, statusPane);
}

void CMainFrame::RebuildRecentMenu() {
  for (int i = 0; i < app::RECENT_FILES_MAX; ++i) {
    QAction* action = Command(ID_FILE_MRU_FILE1 + i);
    const bool used = i < m_recent.size();
    action->setVisible(used);
    // The slot number becomes the menu mnemonic. The third entry, for example, reads "&3 "
    // followed by its path with native separators, which are backslashes on Windows. Entries
    // beyond RECENT_FILES_MAX are not shown.
    if (used) action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recent[i])));
  }
  m_recentSeparator->setVisible(!m_recent.isEmpty());
}

void CMainFrame::ReloadRecentFiles() {
  m_recent = app::RecentFiles();
  RebuildRecentMenu();
}

// A file that no longer opens leaves the menu, as it did in the old program.
void CMainFrame::RemoveFromRecentFileList(const QString& path) {
  // The menu is rebuilt only when the removal reports that the list changed.
  if (app::RemoveRecentFile(path)) ReloadRecentFiles();
}

void CMainFrame::SetLook(int command) {
  ApplyLook(command);
  m_look = command;
  // Checking one action of the exclusive group unchecks the previous look. A command with no
  // action leaves the marks as they were.
  if (QAction* action = Command(command)) action->setChecked(true);
  // Writing the same value again would cost every start a sync to disk.
  if (platform::GetSetting(platform::IntSetting::ApplicationLook) != command)
    platform::WriteSetting(platform::IntSetting::ApplicationLook, command);
  update();
}

// Cancelling the dialog leaves the colour, the signal and the setting untouched; the window is
// repainted either way.
void CMainFrame::ChooseGridColor() {
  QColorDialog dialog(m_gridColor, this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(tr("Grid Color"));
  if (dialog.exec() == QDialog::Accepted) {
    m_gridColor = dialog.selectedColor();
    // Listeners learn of the colour before it is written to the settings.
    Q_EMIT gridColorChanged(m_gridColor);
    platform::WriteSetting(platform::IntSetting::GridColor, ColorToRef(m_gridColor));
  }
  update();
}

void CMainFrame::OnProgressMessage(int kind, qint64 value) {
  if (kind == 0) {
    // The value is limited to the bar's maximum: with maximum 100, a value of 250 shows 100.
    // repaint draws at once instead of queueing, so the bar moves even while the caller keeps the
    // event loop busy.
    m_progress->setValue(int(qMin<qint64>(value, m_progress->maximum())));
    m_progress->repaint();
  } else if (value == -1) {
    // Starting an active QBasicTimer again restarts it, so repeated end messages push the hiding
    // back.
    m_progressEnd.start(kProgressLingerMs, this);
  } else {
    // Stops a pending hide, so a new run that starts within the delay keeps the bar visible.
    m_progressEnd.stop();
    // QProgressBar holds int: a total above INT_MAX becomes INT_MAX and a negative one becomes 0.
    // A range of 0 to 0 shows Qt's busy indicator.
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
  // The range is reset when the bar is hidden, when a hide is pending, or when the total changed.
  // With total 100, done 30 and a visible bar of maximum 100, only the value moves to 30. With a
  // new total of 200, the range becomes 0 to 200 before the value is set.
  if (!ProgressShown() || m_progressEnd.isActive() || m_progress->maximum() != total) OnProgressMessage(1, total);
  OnProgressMessage(0, done);
}

// isHidden is true only when the bar was hidden itself, so the bar counts as shown even while the
// whole window is not visible.
bool CMainFrame::ProgressShown() const { return !m_progress->isHidden(); }

void CMainFrame::timerEvent(QTimerEvent* event) {
  // Only the linger timer is handled here; any other timer goes to QMainWindow.
  if (event->timerId() == m_progressEnd.timerId()) {
    m_progressEnd.stop();
    m_progress->setVisible(false);
    return;
  }
  QMainWindow::timerEvent(event);
}

void CMainFrame::ShowCancel(bool shown) {
  m_cancel->setVisible(shown);
  Command(ID_CANCEL_WORK)->setEnabled(shown);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The worker guard is asked first, and when it refuses, the close guard is never asked. An unset
  // guard allows closing. Window state is saved only when the close goes ahead.
  if ((m_mayCloseWorker && !m_mayCloseWorker()) || (m_canClose && !m_canClose())) {
    event->ignore();
    return;
  }
  SaveWindowState();
  QMainWindow::closeEvent(event);
}

QRect FitIntoScreen(const QRect& window, const QRect& available) {
  // An invalid screen area, such as an empty rectangle, leaves the window as it was.
  if (!available.isValid()) return window;
  QRect fitted(window.topLeft(), window.size().boundedTo(available.size()));
  // QRect's right is left + width - 1, hence the + 1. Because the size was bounded first, the
  // upper limit is never below the lower one, which std::clamp requires. On an area of x 0 to
  // 1279, a window at x 900 of width 500 moves to x 780.
  fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - fitted.width()));
  fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - fitted.height()));
  return fitted;
}

// Window state sits directly under the application, beside the update's
// values, where the old program's framework kept it.
void CMainFrame::RestoreWindowState() {
  // restoreGeometry fails on a missing or unreadable stored value, and the window then gets a
  // default size of 1100 x 760.
  if (!restoreGeometry(platform::GetStoredValue(QStringLiteral("MainFrame/Geometry")).toByteArray())) resize(1100, 760);
  // A geometry kept on a larger screen, or at a larger scale, would leave the
  // window's edges and buttons out of reach.
  if (!isMaximized() && !isFullScreen()) {
    // The screen under the window's centre is used, and the window's own screen when the centre is
    // on none.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (screen == nullptr) screen = this->screen();
    if (screen != nullptr) setGeometry(FitIntoScreen(geometry(), screen->availableGeometry()));
  }
  // Toolbar and dock positions are matched by objectName, which is why the toolbar and the panels
  // set one.
  restoreState(platform::GetStoredValue(QStringLiteral("MainFrame/State")).toByteArray());
  const QVariant statusBar = platform::GetStoredValue(QStringLiteral("MainFrame/StatusBar"));
  // The status bar is shown when no value was ever stored. Checking the toggle shows or hides the
  // bar through its toggled connection.
  m_statusToggle->setChecked(statusBar.isValid() ? statusBar.toBool() : true);
}

void CMainFrame::SaveWindowState() const {
  platform::WriteStoredValues({{QStringLiteral("MainFrame/Geometry"), saveGeometry()},
                               {QStringLiteral("MainFrame/State"), saveState()},
                               {QStringLiteral("MainFrame/StatusBar"), m_statusToggle->isChecked()}});
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any URL is accepted while dragging; the check for local files waits until the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // A drop with no local file is not accepted, and nothing is emitted.
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  Q_EMIT filesDropped(paths);
}

}  // namespace desktop
