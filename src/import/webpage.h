#pragma once

#include <QString>
#include <utility>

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
// of the month into a new temporary file held by out (see CWebPageFile). The body
// goes to the file as it arrives, never whole into memory. The download reports
// progress through the month's progress routine.
//
// 1 when the page was saved. 0 otherwise, with the thread's last error:
//  - the request failed or the server answered other than 200: "Fail Read HTML
//    page" is shown with the error icon, and the last error is the client's;
//  - the server answered its error page ("Errore di impostazione nei dati", in any
//    case: wrong name, password or month): nothing is shown, last error 0;
//  - no temporary file could be made: nothing is shown, last error 0.
// A temporary file that cannot be written (or synced, or closed) raises
// std::system_error, with the file removed.
// httpStatus, when given, receives the server's final status (0: no reply), which
// tells a refused request apart from the error page when the last error is 0.
int GetWebPage(const QString& password, CWebPageFile& out, const model::CTempex& month, const QString& loginName,
               int monthNumber, int year, platform::UserInterface& ui, WebService service = WebService::TimeCard,
               int* httpStatus = nullptr);

// A fetched page in a temporary file, readable by the user alone: by default a
// "tpx..." file of the user's temporary folder; given a target, a file beside
// the target (its name, ".part-" and six letters), ready to be renamed onto it.
// The file is removed when its owner goes, so a failed read or an exception
// leaves nothing behind, unless Keep() was called.
class CWebPageFile {
 public:
  CWebPageFile() = default;
  explicit CWebPageFile(QString target) : m_target(std::move(target)) {}
  ~CWebPageFile() { Remove(); }
  CWebPageFile(const CWebPageFile&) = delete;
  CWebPageFile& operator=(const CWebPageFile&) = delete;

  // Empty while no page is held.
  const QString& Path() const { return m_path; }
  // Removes the file now; the path becomes empty.
  void Remove();
  // Renames the page onto the target given at construction; replace false
  // refuses an existing target. False with the reason in words in error.
  bool Commit(bool replace, QString* error = nullptr);
  // Leaves the file on disk for the user to look at; answers its path.
  QString Keep();

 private:
  friend int GetWebPage(const QString&, CWebPageFile&, const model::CTempex&, const QString&, int, int,
                        platform::UserInterface&, WebService, int*);
  QString m_target;
  QString m_path;
};
