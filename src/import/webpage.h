#pragma once

#include <QString>

namespace model {
class CTempex;
}

namespace platform {
class UserInterface;
}
class CWebPageFile;

// Which page of the month the attendance server's form asks for.
enum class WebService {
  TimeCard,       // SERVIZ=ELA, the page the month is read from
  Justification,  // SERVIZ=GIU, the list of absences, only ever mailed
};

// The name the attendance server knows the user by, from the NOME setting: its
// words (split at blanks and plus signs) with one blank after the first word and
// the rest run together, so "Alfa Beta Gamma" gives "Alfa BetaGamma" and "Alfa"
// gives "Alfa ". The form encodes the blank as "+", the server's separator.
QString WebLoginName(const QString& nome);

// The login form's body, each value encoded for application/x-www-form-urlencoded:
// "NOME=Alfa+Beta&PASSWORD=...&MESE=03&ANNO=24&SERVIZ=ELA&SUBMITNOME=OK" for March
// 2024. ANNO is the year less 2000, at least two digits. The caller wipes it.
QString WebFormBody(const QString& loginName, const QString& password, int month, int year,
                    WebService service = WebService::TimeCard);

// Logs into the attendance server as loginName (WebLoginName) and saves the page
// of the month into a new temporary file named "tpx..." held by out. The download
// reports progress through the month's progress routine.
//
// 1 when the page was saved. 0 otherwise, with the thread's last error:
//  - the request failed or the server answered other than 200: "Fail Read HTML
//    page" is shown with the error icon, and the last error is the client's;
//  - the server answered its error page ("Errore di impostazione nei dati", in any
//    case: wrong name, password or month): nothing is shown, last error 0;
//  - no temporary file could be made: nothing is shown, last error 0.
// A temporary file that cannot be written raises std::system_error.
// httpStatus, when given, receives the server's final status (0: no reply), which
// tells a refused request apart from the error page when the last error is 0.
int GetWebPage(const QString& password, CWebPageFile& out, const model::CTempex& month,
               const QString& loginName, int monthNumber, int year, platform::UserInterface& ui,
               WebService service = WebService::TimeCard, int* httpStatus = nullptr);

// A fetched page in a temporary file of the user's temporary folder, readable by
// the user alone. The file is removed when its owner goes, so a failed read or an
// exception leaves nothing behind.
class CWebPageFile {
 public:
  CWebPageFile() = default;
  ~CWebPageFile() { Remove(); }
  CWebPageFile(const CWebPageFile&) = delete;
  CWebPageFile& operator=(const CWebPageFile&) = delete;

  // Empty while no page is held.
  const QString& Path() const { return m_path; }
  // Removes the file now; the path becomes empty.
  void Remove();

 private:
  friend int GetWebPage(const QString&, CWebPageFile&, const model::CTempex&, const QString&, int, int,
                        platform::UserInterface&, WebService, int*);
  QString m_path;
};
