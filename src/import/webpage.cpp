#include "import/webpage.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdio.h>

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

constexpr char16_t kErrorPageText[] = u"Errore di impostazione nei dati";
constexpr char kTempPrefix[] = "tpx";

// Closes the descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }
  // Closes now and reports the result, so a late write error is not lost.
  int Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd);
  }

 private:
  int m_fd;
};

// False with errno set when the disk refused a byte.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Wipes the form body, which holds the password, however the exchange ends.
class WipedText {
 public:
  explicit WipedText(QString text) : m_text(std::move(text)) {}
  ~WipedText() { platform::WipeString(m_text); }
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  const QString& Get() const { return m_text; }

 private:
  QString m_text;
};

}  // namespace

void CWebPageFile::Remove() {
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
  if (const int rc = platform::RenameInto(m_path, m_target, replace); rc != 0) return fail(rc);
  m_path.clear();
  return true;
}

QString CWebPageFile::Keep() { return std::exchange(m_path, QString()); }

namespace {

// The failure's words from our error table beside the code, for the user to act
// on and for support: "Fail Read HTML page (connection refused: error 12029)". A
// status other than 200 sets no code: the text stays bare.
QString FailReadText(std::uint32_t error) {
  const QString text = QStringLiteral("Fail Read HTML page");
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

QString WebFormBody(const QString& loginName, const QString& password, int month, int year,
                    WebService service) {
  const char* serviz = service == WebService::Justification ? "GIU" : "ELA";
  return QStringLiteral("NOME=") + net::EncodeFormValue(loginName) + QStringLiteral("&PASSWORD=") +
         net::EncodeFormValue(password) +
         QString::asprintf("&MESE=%02d&ANNO=%02d&SERVIZ=%s&SUBMITNOME=OK", month, year - 2000, serviz);
}

int GetWebPage(const QString& password, CWebPageFile& out, const model::CTempex& month,
               const QString& loginName, int monthNumber, int year, platform::UserInterface& ui,
               WebService service, int* httpStatus) {
  out.Remove();
  // mkostemp makes the file with mode 0600, so no one else reads the page.
  QByteArray name;
  if (out.m_target.isEmpty()) {
    name = QFile::encodeName(QDir::tempPath()) + '/' + kTempPrefix + "XXXXXX";
  } else {
    const QFileInfo target(out.m_target);
    name = QFile::encodeName(target.absolutePath() + '/' + target.fileName()) + ".part-XXXXXX";
  }
  FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.Get() < 0) {
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }
  // From here the file is the owner's, so it goes however the exchange ends.
  out.m_path = QFile::decodeName(name);

  auto client = std::make_unique<net::CHttpClient>();
  client->m_pfnProgress = month.m_pfnProgress;
  client->m_pProgressData = month.m_pProgressData;
  const WipedText body(WebFormBody(loginName, password, monthNumber, year, service));

  int writeError = 0;
  const net::CHttpClient::BodySink sink = [&](QByteArrayView piece) {
    if (WriteAll(fd.Get(), piece.data(), std::size_t(piece.size()))) return true;
    writeError = errno;
    platform::SetLastError(platform::ErrorFromErrno(writeError));
    return false;
  };
  const int fetched = client->PostFormTo(body.Get(), sink);
  if (httpStatus) *httpStatus = client->m_nStatus;
  client.reset();
  if (writeError == 0 && fetched && (::fsync(fd.Get()) != 0 || fd.Close() != 0)) writeError = errno;
  if (writeError != 0) {
    out.Remove();
    throw std::system_error(writeError, std::generic_category(),
                            "cannot write the fetched page to its temporary file");
  }
  if (!fetched) {
    const std::uint32_t error = platform::GetLastError();
    out.Remove();
    ui.MessageBox(FailReadText(error), platform::MsgIcon::Error);
    platform::SetLastError(error);
    return 0;
  }

  CByteFile page;
  CMatch errorPage(QStringView(kErrorPageText), 1);
  if (!page.Open(out.m_path) || errorPage.FindInFile(page, 0)) {
    out.Remove();
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }

  platform::SetLastError(platform::ERROR_SUCCESS);
  return 1;
}
