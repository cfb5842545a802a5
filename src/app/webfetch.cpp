/*
 * Fetches one month's page from the attendance server into a file and sorts the outcome into a
 * PageFetch, so the window and the command line can word it alike. It also puts a failed mail into
 * words. FetchMonthPage calls GetWebPage and turns its exceptions into CannotWrite or Failed. It
 * classifies a zero return from the HTTP status and the last error. On request, it rereads a
 * time-card page with the HTML reader to tell a page that was cut short.
 */
#include "app/webfetch.h"

#include <QCoreApplication>

#include <exception>
#include <system_error>

#include "import/htmlreader.h"
#include "model/ctempex.h"
#include "net/mailsender.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/ui.h"

namespace app {
namespace {

// A time-card page that the reader cannot read to its last day was cut short on
// the way (a reply without a length ends where the connection broke).
bool CompletePage(const QString& path) {
  // The reader fills a scratch month behind a quiet ui, so the check leaves progressMonth
  // untouched and shows none of the reader's messages. Any exception counts as an incomplete page.
  model::CTempex scratch;
  platform::QuietUi quiet;
  try {
    return importer::ReadHtml(scratch, path, quiet);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

QString MailFailureWords(const net::CMailSender& sender, std::uint32_t error) {
  // A reply text from the server wins over the error code.
  if (!sender.m_strReply.isEmpty())
    return QCoreApplication::translate("app::WebFetch", "the server answered \"%1\"").arg(sender.m_strReply);
  return platform::DescribeError(error);
}

PageFetch FetchMonthPage(const QString& loginName, const QString& password, int month, int year, WebService service,
                         CWebPageFile& page, const model::CTempex& progressMonth, platform::UserInterface& ui,
                         bool checkComplete) {
  using Result = PageFetch::Result;
  PageFetch f;
  int fetched = 0;
  try {
    fetched = GetWebPage(password, page, progressMonth, loginName, month, year, ui, service, &f.status);
  } catch (const std::system_error& e) {
    f.result = Result::CannotWrite;
    f.why = platform::ErrnoWords(e.code().value());
    return f;
  } catch (const std::exception& e) {
    f.result = Result::Failed;
    f.why = QString::fromUtf8(e.what());
    return f;
  }
  if (!fetched) {
    // Taken at once, before any other call can overwrite the last error.
    f.error = platform::GetLastError();
    // The order of tests decides the result. A status such as 503 is Refused whatever the error
    // is. Status 0 or 200 with an error is NoReply. No error, status 0 and no file path is
    // NoTempFile. Everything else, such as status 200 with no error, is the server's error page.
    if (f.status != 200 && f.status != 0)
      f.result = Result::Refused;
    else if (f.error != 0)
      f.result = Result::NoReply;
    else if (page.Path().isEmpty() && f.status == 0)
      f.result = Result::NoTempFile;
    else
      f.result = Result::ErrorPage;
    return f;
  }
  // The reread runs only when asked for and only for the time-card service; the page stays in its
  // file either way.
  f.result = checkComplete && service == WebService::TimeCard && !CompletePage(page.Path()) ? Result::Incomplete
                                                                                            : Result::Fetched;
  return f;
}

}  // namespace app
