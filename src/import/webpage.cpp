#include "import/webpage.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "model/ctempex.h"
#include "net/httpclient.h"
#include "pattern/match.h"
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

[[noreturn]] void ThrowFileError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowFileError("cannot write the fetched page to its temporary file");
    data += n;
    size -= std::size_t(n);
  }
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
  auto client = std::make_unique<net::CHttpClient>();
  CMatch errorPage(QStringView(kErrorPageText), 1);
  client->m_pfnProgress = month.m_pfnProgress;
  client->m_pProgressData = month.m_pProgressData;

  out.Remove();
  const WipedText body(WebFormBody(loginName, password, monthNumber, year, service));

  const QString* reply = client->PostForm(body.Get());
  if (httpStatus) *httpStatus = client->m_nStatus;
  if (reply == nullptr) {
    const std::uint32_t error = platform::GetLastError();
    client.reset();
    ui.MessageBox(QStringLiteral("Fail Read HTML page"), platform::MsgIcon::Error);
    platform::SetLastError(error);
    return 0;
  }
  if (errorPage.Find(*reply, 0)) {
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }

  // mkostemp makes the file with mode 0600, so no one else reads the page.
  QByteArray name = QFile::encodeName(QDir::tempPath()) + '/' + kTempPrefix + "XXXXXX";
  FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.Get() < 0) {
    platform::SetLastError(platform::ERROR_SUCCESS);
    return 0;
  }
  // From here the file is the owner's, so it goes however the write ends.
  out.m_path = QFile::decodeName(name);

  // Each character of the reply stands for one received byte.
  std::vector<char> bytes(std::size_t(reply->size()));
  for (qsizetype i = 0; i < reply->size(); ++i) bytes[std::size_t(i)] = char(reply->at(i).unicode() & 0xff);
  client.reset();
  try {
    WriteAll(fd.Get(), bytes.data(), bytes.size());
    if (fd.Close() != 0) ThrowFileError("cannot close the fetched page's temporary file");
  } catch (...) {
    out.Remove();
    throw;
  }

  platform::SetLastError(platform::ERROR_SUCCESS);
  return 1;
}
