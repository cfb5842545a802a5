/*
 * Fetches the attendance server's month page by posting its login form and streaming the reply
 * into a private temporary file, which a CWebPageFile then owns. The form body holds the password
 * and is wiped on every exit. The file passes to out only after a complete, fully written fetch.
 * The saved page is then searched for the server's error text. The thread's last error carries the
 * reason for a 0 result, and CWebPageFile's Remove, Commit and Keep decide whether the file is
 * deleted, renamed onto its target or left on disk.
 */
#include "import/webpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <memory>
#include <system_error>

#include "model/ctempex.h"
#include "net/httpclient.h"
#include "pattern/bytefile.h"
#include "pattern/match.h"
#include "platform/atomicfile.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/secret.h"
#include "platform/ui.h"

namespace {

// Its presence in a saved page means the server refused the form.
constexpr char16_t kErrorPageText[] = u"Errore di impostazione nei dati";
constexpr char kTempPrefix[] = "tpx";

// Wipes the form body, which holds the password, however the exchange ends.
class WipedText {
 public:
  explicit WipedText(QString text) : m_text(std::move(text)) {}
  ~WipedText() { platform::WipeString(m_text); }
  // Copies are refused so that only one object holds the text and wipes it.
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  const QString& Get() const { return m_text; }

 private:
  QString m_text;
};

}  // namespace

void CWebPageFile::Remove() {
  // Holding no page makes this a no-op. Clearing the path stops the destructor from removing the
  // file a second time.
  if (m_path.isEmpty()) return;
  QFile::remove(m_path);
  m_path.clear();
}

bool CWebPageFile::Commit(bool replace, QString* error) {
  auto fail = [&](int code) {
    if (error) *error = platform::ErrnoWords(code);
    return false;
  };
  if (m_path.isEmpty() || m_target.isEmpty()) return fail(ENOENT);
  // When the rename fails, m_path is kept, so the destructor still removes the part file.
  if (const int rc = platform::RenameInto(m_path, m_target, replace); rc != 0) return fail(rc);
  m_path.clear();
  return true;
}

// Swapping in an empty path stops the destructor from deleting the file. With no page held, the
// answer is empty.
QString CWebPageFile::Keep() { return std::exchange(m_path, QString()); }

namespace {

// The failure's words from our error table beside the code, for the user to act
// on and for support: "Fail Read HTML page (connection refused: error 12029)". A
// status other than 200 sets no code: the text stays bare.
QString FailReadText(std::uint32_t error) {
  const QString text = QStringLiteral("Fail Read HTML page");
  // A non-200 status leaves the code at ERROR_SUCCESS, and the text stays bare.
  if (error == platform::ERROR_SUCCESS) return text;
  const QString words = platform::ErrorWords(error);
  return words.isEmpty() ? QStringLiteral("%1 (error %2)").arg(text).arg(error)
                         : QStringLiteral("%1 (%2: error %3)").arg(text, words).arg(error);
}

}  // namespace

QString WebLoginName(const QString& nome) {
  static const QRegularExpression kSeparators(QStringLiteral("[ +]+"));
  const QStringList words = nome.split(kSeparators, Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  return words.first() + QLatin1Char(' ') + words.mid(1).join(QString());
}

QString WebFormBody(const QString& loginName, const QString& password, int month, int year, WebService service) {
  const char* serviz = service == WebService::Justification ? "GIU" : "ELA";
  return QStringLiteral("NOME=") + net::EncodeFormValue(loginName) + QStringLiteral("&PASSWORD=") +
         net::EncodeFormValue(password) +
         QString::asprintf("&MESE=%02d&ANNO=%02d&SERVIZ=%s&SUBMITNOME=OK", month, year - 2000, serviz);
}

int GetWebPage(const QString& password, CWebPageFile& out, const model::CTempex& month, const QString& loginName,
               int monthNumber, int year, platform::UserInterface& ui, WebService service, int* httpStatus) {
  // Any page that out already holds is removed before a new one is fetched.
  out.Remove();
  // The file is made with mode 0600, so no one else reads the page; it goes
  // however the exchange ends, until it is complete and handed to out.
  const QString prefix = out.m_target.isEmpty() ? QDir::tempPath() + QLatin1Char('/') + QLatin1String(kTempPrefix)
                                                : QFileInfo(out.m_target).absoluteFilePath() + QStringLiteral(".part-");
  platform::AtomicFile file(out.m_target, platform::FileAccess::Private, prefix);
  if (!file.Open()) {
    // A temporary file that cannot be made yields 0 with last error 0, and nothing is shown.
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }

  auto client = std::make_unique<net::CHttpClient>();
  client->m_pfnProgress = month.m_pfnProgress;
  client->m_pProgressData = month.m_pProgressData;
  const WipedText body(WebFormBody(loginName, password, monthNumber, year, service));

  int writeError = 0;
  // Returning false stops the download at the first failed write. The errno is kept for the
  // exception thrown below, and it is also set as the thread's last error.
  const net::CHttpClient::BodySink sink = [&](QByteArrayView piece) {
    if (file.Write(piece)) return true;
    writeError = file.Errno();
    platform::SetLastError(platform::ErrorFromErrno(writeError));
    return false;
  };
  const int fetched = client->PostFormTo(body.Get(), sink);
  // The status is read before the client is released.
  if (httpStatus) *httpStatus = client->m_nStatus;
  client.reset();
  if (writeError == 0 && fetched) {
    const bool kept = file.Keep();
    // The path passes to out even when Keep fails, so out.Remove below deletes it before the
    // throw.
    out.m_path = file.TemporaryPath();  // from here the page is out's
    if (!kept) writeError = file.Errno();
  }
  if (writeError != 0) {
    out.Remove();
    throw std::system_error(writeError, std::generic_category(), "cannot write the fetched page to its temporary file");
  }
  if (!fetched) {
    // The client's error is saved before Discard and the message box run, and then set again, so
    // the caller receives that error.
    const std::uint32_t error = platform::GetLastError();
    file.Discard();
    ui.MessageBox(FailReadText(error), platform::MsgIcon::Error);
    platform::SetLastError(error);
    return 0;
  }

  CByteFile page;
  CMatch errorPage(QStringView(kErrorPageText), 1);
  // If the saved page cannot be reopened, or it contains the error text, it is removed and the
  // result is 0 with last error 0.
  if (!page.Open(out.m_path) || errorPage.FindInFile(page, 0)) {
    out.Remove();
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }

  platform::SetLastError(platform::ERROR_SUCCESS);
  return 1;
}
