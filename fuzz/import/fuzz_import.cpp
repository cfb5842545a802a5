// Arbitrary bytes as a saved time-card page: the reader must end every read with
// a result, a message or the calendar's refusal, never crash or hang.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QString>

#include "import/htmlreader.h"
#include "model/ctempex.h"
#include "platform/exceptions.h"
#include "platform/ui.h"

namespace {

class QuietUi final : public platform::UserInterface {
 protected:
  int ShowMessageBox(const QString&, platform::MsgIcon, platform::MsgButtons, int) override { return platform::IDOK; }
  // The reader asks nothing but message boxes.
  std::optional<QDate> ShowMonthQuestion(const QDate&) override { return std::nullopt; }
  QString ShowFileQuestion(FileQuestion, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString ShowFolderQuestion(const QString&, const QString&, const QString&) override { return {}; }
  void ShowProgress(std::int64_t, std::int64_t) override {}
};

const std::string& PagePath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fuzz_import_" + std::to_string(::getpid()) +
           ".htm";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = PagePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  QuietUi ui;
  model::CTempex month;
  try {
    importer::ReadHtml(month, QString::fromStdString(path), ui);
  } catch (const platform::InvalidArgumentException&) {
    // A year, month or day the calendar refuses.
  }
  // Corpus pages hold names and times: none is left behind in the temporary folder.
  ::unlink(path.c_str());
  return 0;
}
