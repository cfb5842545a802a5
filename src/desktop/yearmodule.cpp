// The year overview's module: the window on Qt Charts (and Qt SVG for its
// export), loaded the first time View > Year overview is chosen.

#include <QDialog>

#include "modules.h"
#include "yearview.h"

namespace desktop {
namespace {

void Open(const QString& folder, int year, app::CTempex_ZUNKDoc& doc, platform::UserInterface& ui, QWidget* parent,
          const std::function<void(const QString&)>& chosen) {
  auto* window = new CYearOverview(folder, year, ui, parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->FollowDocument(doc);
  QObject::connect(window, &CYearOverview::monthFileChosen, window, chosen);
  window->show();
}

constexpr YearModule kModule{TEMPEX_VERSION, &Open};

}  // namespace
}  // namespace desktop

extern "C" Q_DECL_EXPORT const desktop::YearModule* tempex_year_module() { return &desktop::kModule; }
