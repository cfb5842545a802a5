#include "application.h"

#include <QDate>

#include "commands.h"
#include "platform/settings.h"
#include "yearview.h"

namespace desktop {

CTempex_ZUNKApp::CTempex_ZUNKApp() : m_frame(std::make_unique<CMainFrame>()) {
  m_ui.SetOwner(m_frame.get());
  m_ui.SetProgressSink([frame = m_frame.get()](std::int64_t done, std::int64_t total) {
    frame->ShowProgress(done, total);
  });
  ConnectCommands();
}

CTempex_ZUNKApp::~CTempex_ZUNKApp() = default;

void CTempex_ZUNKApp::ConnectCommands() {
  // Commands whose windows belong to other parts of the program stay greyed
  // until those parts are there.
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_WEB_UPDATE})
    m_frame->Command(id)->setEnabled(false);

  connect(m_frame.get(), &CMainFrame::yearOverviewChosen, this, [this] {
    auto* window = new CYearOverview(platform::GetSetting(platform::StringSetting::PATH), QDate::currentDate().year(),
                                     m_ui, m_frame.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The frame opens a chosen month file the way it opens a recent one.
    connect(window, &CYearOverview::monthFileChosen, m_frame.get(), &CMainFrame::recentFileChosen);
    window->show();
  });
}

bool CTempex_ZUNKApp::InitInstance(const QStringList& files) {
  Q_UNUSED(files);
  m_frame->RestoreWindowState();
  m_frame->show();
  return true;
}

}  // namespace desktop
