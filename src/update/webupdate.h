#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/settings.h"
#include "platform/ui.h"

class CMatch;

// The program update: read the update page, download the updater the page links
// as "UpdatePgm" into the installation folder, check its signature and start it.
// Whether a newer version exists, and replacing the program, are the updater's
// business. Everything here is free of widgets: the window (CProgressDlg) and the
// command line each bring their own progress display and folder choice.
namespace update {

// The running program's name, as the updater and the messages know it, and the
// file that marks the installation folder.
inline constexpr char kProgramName[] = "Tempex_ZUNK";
inline constexpr const char* kProgramFile = platform::kInstalledProgramFile;
inline constexpr char kUpdaterFile[] = "UpdatePgm";
inline constexpr char kSignatureSuffix[] = ".sig";

struct VersionInfo {
  int major = 0;
  int minor = 0;
  int build = 0;
  int revision = 0;
};

// The four-part version of the project this program was built from.
VersionInfo GetOwnVersion();

// What the update asks of its progress window. Called on the update thread; an
// implementation that shows a widget hands the calls over to the GUI thread.
class IProgressWindow {
 public:
  virtual ~IProgressWindow() = default;
  virtual void SetRange(std::uint32_t upper) = 0;  // the bar runs from 0 to upper
  virtual void SetPos(std::uint32_t pos) = 0;
  virtual void SetText(const QString& text) = 0;  // the line above the bar
  virtual bool IsAbortSet() const = 0;            // the user asked to stop
};

enum class UpdateOutcome {
  Started,    // the updater runs
  Cancelled,  // no installation folder was chosen
  Failed,     // a message said why
};

struct UpdateJob {
  explicit UpdateJob(platform::UserInterface& userInterface) : ui(userInterface) {}

  platform::UserInterface& ui;        // messages, and the folder when none is known
  IProgressWindow* window = nullptr;  // null: no progress shown, no abort
  QString page;                       // null: the HTML_UpdatePage setting
  QString installDir;                 // null: the InstallDir setting
  VersionInfo version = GetOwnVersion();
};

// The whole update, on the calling thread; problems go to job.ui as error boxes.
// When the folder given (or stored) does not hold the program, job.ui asks for
// one that does, starting in the running program's folder, and the choice is
// stored as InstallDir.
UpdateOutcome WebUpdate(UpdateJob& job);

// The updater's four arguments: the program's name, its version "a.b.c.d", the
// update page and the installation folder.
QStringList UpdaterArguments(const VersionInfo& version, const QString& page, const QString& folder);

// The folder without trailing "/" (the root folder "/" stays as it is).
QString RemoveTrailingSeparators(QString folder);

// The page's first link whose visible text is exactly "UpdatePgm": its href as
// written and its text. Non-zero when found.
int FindUpdateLink(CMatch& match, const QString& page, QString& linkAddress, QString& linkText);

// Where a link of the page is fetched from: the page's address up to and with its
// last "/", then the href as written (also an absolute one).
QString DownloadAddress(const QString& page, const QString& href);

// True for https, and for http to a loopback host (127.0.0.0/8, ::1, localhost):
// the only addresses an executable is downloaded from.
bool IsTrustedDownloadAddress(const QString& address);

// The page as text, with the last error 0; false with the last error set: the
// client's, or for a reply other than 200 the code DownloadToFile gives it.
bool LoadPage(QString& text, const QString& address);

// The file from the address, with progress in the window. False on a failure, a
// cancel (995) and a reply other than 200 (2 for 404 and 410, 5 for 401 and 403,
// 12152 for any other); nothing is kept then.
bool DownloadToFile(const QString& filePath, const QString& address, IProgressWindow* window, const QString& shownName);

// Starts the updater with its arguments when the signature beside it
// (path + ".sig") holds under the "UpdatePublicKey" setting. The program neither
// waits for it nor ends. False, with the last error set and why (optional)
// saying in words what kept it from starting (no updater, no signature, a
// signature that does not hold), when it was not started.
bool RunUpdater(const QString& path, const QStringList& arguments, QString* why = nullptr);

// "prefix ->code\nwords\n" for the last error, or "prefix ->code\n" when the code
// has no words.
QString FormatLastError(const QString& prefix);

// The download's progress routine; data points to a DownloadProgress.
struct DownloadProgress {
  IProgressWindow* window = nullptr;
  QString shownName;  // the file named in "Updating %s"
};
std::uint32_t ProgressRoutine(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t streamSize,
                              std::int64_t streamTransferred, std::uint32_t streamNumber, std::uint32_t reason,
                              void* sourceHandle, void* destinationHandle, void* data);

}  // namespace update
