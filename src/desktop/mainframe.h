#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QMainWindow>
#include <QRect>
#include <QStatusBar>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace desktop {

// Colours are stored as the old program's colour references, 0x00BBGGRR.
QColor ColorFromRef(int ref);
int ColorToRef(const QColor& colour);

// A window's rectangle made to fit the available part of a screen: no larger
// than it, then moved inside it.
QRect FitIntoScreen(const QRect& window, const QRect& available);

// The main window: menus, the standard toolbar, the status bar with its message
// and progress panes, the application look, the grid colour, the recent files.
// It knows nothing of months: the application object connects its commands.
class CMainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  // The action of a menu or toolbar command (commands.h), or nullptr.
  QAction* Command(int id) const;

  // Asked first before the window closes: false keeps it (an import still
  // runs and the user would not stop it).
  void SetWorkerGuard(std::function<bool()> mayClose) { m_mayCloseWorker = std::move(mayClose); }
  // Asked next: false keeps the window (the user cancelled saving the month).
  void SetCloseGuard(std::function<bool()> canClose) { m_canClose = std::move(canClose); }

  // The status bar's side of it: kind 0 moves the bar to value; kind 1 with -1
  // ends the display half a second later; kind 1 with a total shows the bar.
  void OnProgressMessage(int kind, qint64 value);
  // The status bar's Cancel button (and Escape) while long work runs.
  void ShowCancel(bool shown);

  // The display fed by done of total units (the user-interface service's
  // progress, on the GUI thread); -1, -1 ends it.
  void ShowProgress(std::int64_t done, std::int64_t total);
  bool ProgressShown() const;
  QProgressBar* ProgressBar() const { return m_progress; }

  int Look() const { return m_look; }
  void SetLook(int command);  // applies, marks and stores the look
  QColor GridColor() const { return m_gridColor; }
  // Opens the colour chooser on the grid colour; OK stores the colour and
  // announces it through gridColorChanged.
  void ChooseGridColor();

  // The recent-file list of the File menu, newest first, as the settings keep
  // it (the document adds each file it is named after).
  QStringList RecentFiles() const { return m_recent; }
  void ReloadRecentFiles();
  void RemoveFromRecentFileList(const QString& path);

  // A panel docked below the sheet, shown and hidden from the View menu (its
  // toggle after the status bar's), with an optional pane of its own in the
  // status bar. Its objectName keeps its place across runs.
  void AddPanel(QDockWidget* panel, QWidget* statusPane = nullptr);

  // Window size, position, toolbar and status bar as the last run left them,
  // the window fitted to the screen it comes back on.
  void RestoreWindowState();
  void SaveWindowState() const;

 Q_SIGNALS:
  void gridColorChanged(const QColor& colour);
  void recentFileChosen(const QString& path);
  void filesDropped(const QStringList& paths);
  void yearOverviewChosen();
  void editMenuAboutToShow();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* AddCommand(QMenu* menu, int id, const QString& text, const QString& themeIcon = {}, int standardIcon = -1);
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void RebuildRecentMenu();

  std::map<int, QAction*> m_commands;
  QActionGroup* m_looks = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_viewMenu = nullptr;
  QAction* m_statusToggle = nullptr;
  QAction* m_recentSeparator = nullptr;
  QProgressBar* m_progress = nullptr;
  QBasicTimer m_progressEnd;
  QStringList m_recent;
  QColor m_gridColor;
  int m_look = 0;
  std::function<bool()> m_mayCloseWorker;
  QPushButton* m_cancel = nullptr;
  std::function<bool()> m_canClose;
};

}  // namespace desktop
