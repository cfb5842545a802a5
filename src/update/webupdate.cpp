#include "webupdate.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

#include "net/httpclient.h"
#include "net/winhttp.h"
#include "pattern/match.h"
#include "platform/atomicfile.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/path.h"
#include "platform/settings.h"
#include "signature.h"
#include "updateversion.h"

namespace update {
namespace {

using platform::GetLastError;
using platform::SetLastError;

// An updater is a small program; anything bigger than this is not read whole
// into memory to check its signature.
constexpr qint64 kMaxUpdaterBytes = 256LL * 1024 * 1024;

// The table's words, except where an update means more by a code: a download
// refused for its address is reported as a secure failure too.
QString ErrorWords(std::uint32_t code) {
  if (code == net::winhttp::ERROR_WINHTTP_SECURE_FAILURE)
    return QStringLiteral(
        "the updater comes only over https (or from this machine), from a server whose certificate is trusted");
  return platform::ErrorWords(code);
}

// The way the error box shows the updater's command line: name, version and page
// as they are, the folder in double quotes.
QString ArgumentsText(const QStringList& arguments) {
  QString text;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (i) text += ' ';
    text += i == arguments.size() - 1 ? '"' + arguments[i] + '"' : arguments[i];
  }
  return text;
}

// The folder the running program lies in: where the folder chooser starts.
QString OwnFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

std::uint32_t StatusError(std::int32_t status) {
  switch (status) {
    case 404:
    case 410: return platform::ERROR_FILE_NOT_FOUND;
    case 401:
    case 403:
    case 407: return platform::ERROR_ACCESS_DENIED;
    default: return net::winhttp::ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
  }
}

bool ReadSmallFile(const QString& path, qint64 limit, QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    SetLastError(file.exists() ? platform::ERROR_ACCESS_DENIED : platform::ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (file.size() > limit) {
    SetLastError(platform::ERROR_INVALID_PARAMETER);
    return false;
  }
  bytes = file.read(limit + 1);
  if (bytes.size() > limit) {
    SetLastError(platform::ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Null when the signature holds under the UpdatePublicKey setting, else why not,
// in words that name the signature file.
QString SignatureProblem(const QByteArray& program, const QByteArray& signature, const QString& signatureName) {
  const QByteArray keyText = platform::GetSetting(platform::StringSetting::UpdatePublicKey).toLatin1();
  const auto key = ParsePublicKey(std::string_view(keyText.constData(), std::size_t(keyText.size())));
  if (!key)
    return QCoreApplication::translate("update",
                                       "The UpdatePublicKey setting is not a public key, so no signature can hold.");
  if (!Verify({reinterpret_cast<const unsigned char*>(program.constData()), std::size_t(program.size())},
              {reinterpret_cast<const unsigned char*>(signature.constData()), std::size_t(signature.size())}, *key))
    return QCoreApplication::translate(
               "update", "The signature %1 does not hold for the updater under the UpdatePublicKey setting.")
        .arg(signatureName);
  return {};
}

std::uint32_t ErrnoError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return platform::ERROR_DISK_FULL;
    case ENOENT: return platform::ERROR_FILE_NOT_FOUND;
    case EIO: return platform::ERROR_WRITE_FAULT;
    default: return platform::ERROR_ACCESS_DENIED;  // EACCES, EPERM, EROFS and the like
  }
}

enum class Fetch { Placed, Refused, Failed };

// Downloads the updater and its signature into the installation folder and puts
// them in place only when the signature holds; the updater already there is not
// touched otherwise. A failed copy is reported here; a refused signature is left
// to the caller, which reports it as an updater that cannot run, with why.
Fetch FetchUpdater(UpdateJob& job, const QString& address, const QString& updaterPath, QString& why) {
  const QString copyFailed = QCoreApplication::translate("update", "Copy %1\nERROR ").arg(address);
  auto fail = [&](std::uint32_t code) {
    SetLastError(code);
    job.ui.MessageBox(FormatLastError(copyFailed), platform::MsgIcon::Error);
    return Fetch::Failed;
  };
  // Someone on the way could hand a plain-text download any program at all; the
  // signature would catch it, but it is not even fetched that way.
  if (!IsTrustedDownloadAddress(address)) return fail(net::winhttp::ERROR_WINHTTP_SECURE_FAILURE);

  QTemporaryFile download(updaterPath.section('/', 0, -2) + QStringLiteral("/.UpdatePgm.XXXXXX"));
  errno = 0;
  if (!download.open()) return fail(ErrnoError(errno));
  if (!DownloadToFile(download.fileName(), address, job.window, updaterPath)) return fail(GetLastError());

  const QString signatureAddress = address + QLatin1String(kSignatureSuffix);
  QString signatureText;
  if (!LoadPage(signatureText, signatureAddress)) {
    why = QCoreApplication::translate("update", "The updater's signature %1 could not be fetched: %2.")
              .arg(signatureAddress, ErrorWords(GetLastError()));
    return Fetch::Refused;
  }
  const QByteArray signature = signatureText.toLatin1();
  QByteArray program;
  if (!ReadSmallFile(download.fileName(), kMaxUpdaterBytes, program)) return fail(GetLastError());
  why = SignatureProblem(program, signature, signatureAddress);
  if (!why.isNull()) return Fetch::Refused;

  platform::AtomicFile signatureFile(updaterPath + QLatin1String(kSignatureSuffix));
  if (!signatureFile.Open() || !signatureFile.Write(signature) || !signatureFile.Commit())
    return fail(ErrnoError(signatureFile.Errno()));
  const QByteArray from = QFile::encodeName(download.fileName());
  if (::chmod(from.constData(), 0755) != 0 ||
      ::rename(from.constData(), QFile::encodeName(updaterPath).constData()) != 0)
    return fail(ErrnoError(errno));
  download.setAutoRemove(false);
  return Fetch::Placed;
}

}  // namespace

VersionInfo GetOwnVersion() {
  return {TEMPEX_VERSION_MAJOR, TEMPEX_VERSION_MINOR, TEMPEX_VERSION_BUILD, TEMPEX_VERSION_REVISION};
}

UpdateOutcome WebUpdate(UpdateJob& job) {
  const QString page = job.page.isNull() ? platform::GetSetting(platform::StringSetting::HTML_UpdatePage) : job.page;
  QString folder = job.installDir.isNull() ? platform::GetSetting(platform::StringSetting::InstallDir) : job.installDir;

  const QString program = platform::PathAppend(folder, QLatin1String(kProgramFile));
  if (folder.isEmpty() || !QFileInfo::exists(program)) {
    const QString title = QStringLiteral("%1 Application folder not found\nPlease Select").arg(kProgramName);
    const QString chosen = job.ui.AskFolder(title, OwnFolder(), QLatin1String(kProgramFile));
    if (chosen.isEmpty()) return UpdateOutcome::Cancelled;
    folder = chosen;
    platform::WriteSetting(platform::StringSetting::InstallDir, folder);
  }
  folder = RemoveTrailingSeparators(folder);

  const QStringList arguments = UpdaterArguments(job.version, page, folder);
  const QString updaterPath = platform::PathAppend(folder, QLatin1String(kUpdaterFile));

  QString text;
  if (!LoadPage(text, page)) {
    job.ui.MessageBox(FormatLastError(QCoreApplication::translate("update", "Error Connecting %1\nError").arg(page)),
                      platform::MsgIcon::Error);
    return UpdateOutcome::Failed;
  }
  // The old message names the updater; the line after it says why it did not run.
  auto cannotRun = [&](const QString& why) {
    job.ui.MessageBox(
        QCoreApplication::translate("update", "Error to run:\n%1 %2\n").arg(updaterPath, ArgumentsText(arguments)) +
            why + '\n',
        platform::MsgIcon::Error);
    return UpdateOutcome::Failed;
  };
  CMatch match;
  QString href, linkText;
  const bool linked = FindUpdateLink(match, text, href, linkText) != 0;
  if (linked) {
    QString why;
    switch (FetchUpdater(job, DownloadAddress(page, href), updaterPath, why)) {
      case Fetch::Placed: break;
      // The new updater's signature failed: the one already in place is not a
      // stand-in for it.
      case Fetch::Refused: return cannotRun(why);
      case Fetch::Failed: return UpdateOutcome::Failed;
    }
  }
  // Without a link this starts the updater an earlier update left in the folder.
  if (QString why; !RunUpdater(updaterPath, arguments, &why)) {
    if (!linked && !QFileInfo::exists(updaterPath))
      why = QCoreApplication::translate(
          "update", "The update page links no UpdatePgm, and no earlier update left one in the folder.");
    return cannotRun(why);
  }
  return UpdateOutcome::Started;
}

QStringList UpdaterArguments(const VersionInfo& version, const QString& page, const QString& folder) {
  return {QLatin1String(kProgramName),
          QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.build).arg(version.revision),
          page, folder};
}

QString RemoveTrailingSeparators(QString folder) {
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  return folder;
}

int FindUpdateLink(CMatch& match, const QString& page, QString& linkAddress, QString& linkText) {
  qsizetype pos = 0;
  for (;;) {
    match.Compile(uR"(<[ \t]*a[ \t]+href[ \t]*=[ \t]*"\c[^"]+\c"[ \t]*>)", 1);
    qsizetype end = 0;
    if (!match.Find(page, pos, &end)) return 0;
    pos = end;
    linkAddress = match.GetText(1, page, 2);
    const qsizetype textStart = pos;

    match.Compile(u"</a>", 1);
    if (!match.Find(page, pos, &end)) return 0;
    pos = end;
    QString text = page.mid(textStart, end - 4 - textStart);

    text.remove('\r');
    text.remove('\n');
    match.Compile(uR"(\c<[^>]+>\c)", 1);
    while (match.Find(text, 0)) {
      const qint64 from = match.GetMarkPos(1);
      text.remove(qsizetype(from), qsizetype(match.GetMarkPos(2) - from));
    }
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));

    linkText = text;
    match.Compile(u"^UpdatePgm$", 0);
    if (match.Find(linkText, 0)) return 1;
  }
}

QString DownloadAddress(const QString& page, const QString& href) {
  const qsizetype slash = page.lastIndexOf('/');
  return (slash < 0 ? QString() : page.left(slash + 1)) + href;
}

bool IsTrustedDownloadAddress(const QString& address) {
  // The client's own parser, so the host checked is the host connected to.
  net::winhttp::UrlComponents url;
  if (!net::winhttp::CrackUrl(address, url)) return false;
  if (url.secure) return true;
  const QString host = url.host.toLower();
  if (host == QLatin1String("localhost") || host == QLatin1String("[::1]")) return true;
  const QStringList parts = host.split('.');
  if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
  for (const QString& p : parts) {
    bool ok = false;
    const uint value = p.toUInt(&ok, 10);
    if (!ok || value > 255 || p.isEmpty() || !p[0].isDigit()) return false;
  }
  return true;
}

bool LoadPage(QString& text, const QString& address) {
  net::CHttpClient client;
  SetLastError(0);
  const QString* page = client.GetPage(address);
  if (!page) {
    // A reply other than 200 leaves no error of the client's: the status says
    // more than "invalid parameter" would.
    if (GetLastError() == 0)
      SetLastError(client.m_nStatus != 0 && client.m_nStatus != 200 ? StatusError(client.m_nStatus)
                                                                    : platform::ERROR_INVALID_PARAMETER);
    return false;
  }
  text = *page;
  SetLastError(0);
  return true;
}

bool DownloadToFile(const QString& filePath, const QString& address, IProgressWindow* window,
                    const QString& shownName) {
  net::CHttpClient client;
  DownloadProgress progress{window, shownName};
  client.m_pfnProgress = ProgressRoutine;
  client.m_pProgressData = &progress;
  SetLastError(0);
  if (!client.DownloadFile(address, filePath)) {
    if (GetLastError() == 0) SetLastError(platform::ERROR_INVALID_PARAMETER);
    return false;
  }
  // The client calls a finished exchange a success whatever the status; a 404
  // page is no updater.
  if (client.m_nStatus != 200) {
    SetLastError(StatusError(client.m_nStatus));
    return false;
  }
  return true;
}

bool RunUpdater(const QString& path, const QStringList& arguments, QString* why) {
  auto refuse = [&](std::uint32_t code, const QString& text) {
    SetLastError(code);
    if (why) *why = text;
    return false;
  };
  const QString signaturePath = path + QLatin1String(kSignatureSuffix);
  QByteArray program, signature;
  if (!ReadSmallFile(path, kMaxUpdaterBytes, program)) {
    const std::uint32_t code = GetLastError();
    return refuse(
        code,
        code == platform::ERROR_FILE_NOT_FOUND
            ? QCoreApplication::translate("update", "There is no updater %1.").arg(path)
            : QCoreApplication::translate("update", "The updater %1 cannot be read: %2.").arg(path, ErrorWords(code)));
  }
  if (!ReadSmallFile(signaturePath, qint64(kSignatureBytes), signature)) {
    const std::uint32_t code = GetLastError();
    return refuse(
        code, code == platform::ERROR_FILE_NOT_FOUND
                  ? QCoreApplication::translate("update", "The updater's signature %1 is missing.").arg(signaturePath)
                  : QCoreApplication::translate("update", "The updater's signature %1 cannot be read: %2.")
                        .arg(signaturePath, ErrorWords(code)));
  }
  if (const QString problem = SignatureProblem(program, signature, signaturePath); !problem.isNull())
    return refuse(net::winhttp::ERROR_WINHTTP_SECURE_FAILURE, problem);
  if (!QProcess::startDetached(path, arguments))
    return refuse(platform::ERROR_ACCESS_DENIED,
                  QCoreApplication::translate("update", "The updater %1 could not be started.").arg(path));
  return true;
}

QString FormatLastError(const QString& prefix) {
  const std::uint32_t code = GetLastError();
  const QString words = ErrorWords(code);
  // The code is shown as the signed number users know from the messages.
  const QString head = QStringLiteral("%1 ->%2\n").arg(prefix).arg(std::int32_t(code));
  return words.isEmpty() ? head : head + words + '\n';
}

std::uint32_t ProgressRoutine(std::int64_t totalSize, std::int64_t totalTransferred, std::int64_t, std::int64_t,
                              std::uint32_t, std::uint32_t reason, void*, void* destinationHandle, void* data) {
  auto* progress = static_cast<DownloadProgress*>(data);
  IProgressWindow* window = progress ? progress->window : nullptr;
  if (!window) return platform::PROGRESS_CONTINUE;
  if (reason == platform::CALLBACK_STREAM_SWITCH) {
    window->SetRange(std::uint32_t(totalSize));
    window->SetPos(std::uint32_t(totalTransferred));
    if (destinationHandle && !progress->shownName.isEmpty())
      window->SetText(QCoreApplication::translate("update", "Updating %1").arg(progress->shownName));
    return platform::PROGRESS_CONTINUE;
  }
  window->SetPos(std::uint32_t(totalTransferred));
  return window->IsAbortSet() ? platform::PROGRESS_CANCEL : platform::PROGRESS_CONTINUE;
}

}  // namespace update
