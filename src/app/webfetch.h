#pragma once

#include <QString>
#include <cstdint>

#include "import/webpage.h"

namespace model {
class CTempex;
}
namespace net {
class CMailSender;
}
namespace platform {
class UserInterface;
}

namespace app {

// What became of a month's page fetched from the attendance server.
struct PageFetch {
  enum class Result {
    Fetched,
    Refused,      // the server answered with a status other than 200 (status)
    NoReply,      // the request failed (error: our code)
    ErrorPage,    // the server's error page: it refused the name, the password or the month
    NoTempFile,   // no private file could be made for the page
    CannotWrite,  // the page could not be written to its file (why: the system's words)
    Failed,       // anything else that stopped the exchange (why)
    Incomplete,   // a time-card page that ends before the month's last day
  };
  Result result = Result::Failed;
  int status = 0;
  std::uint32_t error = 0;
  QString why;
};

// What the attendance server's error page means, as the window and `tempex
// fetch` both say it.
inline constexpr char16_t kServerRefusedText[] =
    u"Errore di impostazione nei dati: the server refused the name, the password or the month";

// Why a mail was not sent, in words: the server's refusing reply, or what
// the last error (the sender's, taken right after Send) says.
QString MailFailureWords(const net::CMailSender& sender, std::uint32_t error);

// Logs in as loginName (WebLoginName) with password and saves the page of the
// month into page's file; progress goes to the progress routine of
// progressMonth. ui hears "Fail Read HTML page" when the request fails. With
// checkComplete, a time-card page is read through once more, and one that the
// reader cannot read to its end (a reply cut on the way) is Incomplete; the
// page stays in its file either way.
PageFetch FetchMonthPage(const QString& loginName, const QString& password, int month, int year, WebService service,
                         CWebPageFile& page, const model::CTempex& progressMonth, platform::UserInterface& ui,
                         bool checkComplete = false);

}  // namespace app
