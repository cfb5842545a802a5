#pragma once

#include <QString>
#include <QStringList>

#include "app/monthmerge.h"
#include "model/monthfile.h"

#include <functional>

namespace model {
class CDay;
class CHour;
class CTempex;
class IReviewHost;
}  // namespace model
namespace platform {
class UserInterface;
}

// The steps of a month's import that the window's document and the command line
// share, so both carry a balance, list the days to justify and work out the
// counters the same way.
namespace app {

// The month before month (1-12) of year: December of the year before for January.
struct YearMonth {
  int year = 0;
  int month = 0;
};
YearMonth PreviousMonth(int year, int month);

// What became of the balance carried in from the previous month's file.
struct CarriedBalance {
  enum class Result {
    Carried,
    NotFound,     // no file for the previous month
    Refused,      // the file cannot be read or is damaged
    WrongType,    // not a month file: the reader has told the user already
    OtherPerson,  // another person's month
  };
  Result result = Result::Carried;
  QString path;       // the previous month's file
  QString why;        // empty when carried: "PATH not found", the reader's sentence, "PATH is X's month, not Y's"
  QString fileError;  // NotFound, Refused: the reader's sentence, "Cannot open PATH: ..."
};

// Sets month.m_saldoPrec to the balance out of the previous month's file in
// folder (joined without doubling a separator), but only from the same person's
// month: names compared as model::SamePerson does; a month without a name is
// nobody else's. Anything else leaves m_saldoPrec as it was and answers why. ui
// hears what the month-file reader tells (the wrong-type message).
CarriedBalance CarryPreviousBalance(model::CTempex& month, const QString& folder, platform::UserInterface& ui);

// Whether a balance carried in breaks the chain with the balance the month
// before carried out: one set and the other not, or two different values.
bool BalanceChainBreaks(model::CHour carriedIn, model::CHour previousCarriedOut);

// The days that need a justification, one line each: the day of the month and
// its weekday, its stamps ("P" before an exit to lunch), the server's absence,
// "server error", "justified on the server".
QStringList DaysToJustify(const model::CTempex& month);
// Of one day: its stamps, "08:00 P12:30 13:00 17:00"; and what the server said
// of it, "absence 04:00", "server error", "justified on the server".
QString DayStampsText(const model::CDay& day);
QStringList DayServerNotes(const model::CDay& day);

// The per-kind counters of absences (never stored in the file) worked out on a
// copy, so every stored value of a month read from its file stays as stored.
void FillCounters(model::CTempex& month);

// The import of a page into month, as the window and `tempex import` both do
// it: the page read (a date the calendar refuses is told through ui like every
// other failure of the read), the balance carried in from the previous month's
// file in folder (quietly: the caller tells why none was carried, in its own
// words), then afterCarry (the window shows the month as it stands), the days
// that need a justification walked through review, and the month computed.
// When the page is not read whole the month stays as the reader left it and
// nothing more happens.
// afterCarry answering false stops there: the month is neither reviewed nor
// computed (stopped).
struct ImportedPage {
  bool read = false;
  bool stopped = false;
  CarriedBalance balance;
};
ImportedPage ImportPage(const QString& page, const QString& folder, model::CTempex& month, platform::UserInterface& ui,
                        model::IReviewHost& review, const std::function<bool(const CarriedBalance&)>& afterCarry = {});

// Whether the month holds what only its user puts there: stamps, a
// justification, a typed flexible time, overtime. Such a month is not
// replaced by an import without asking.
bool HoldsUserEntries(const model::CTempex& month);

// A saved time-card page into a month file.
struct PageImport {
  enum class Result {
    Saved,
    Unreadable,  // the page could not be read: the reader has told the user
    NoDays,      // the page holds no day
    TargetExists,
    CannotSave,  // error holds the reason
  };
  Result result = Result::Unreadable;
  QString target;  // the month file written, or that would have been
  QString error;
  QString historyWarning;  // saved, but the history not recorded: why
  CarriedBalance balance;
};

// Reads the page into month (which it replaces), carries the previous month's
// balance from folder, computes and saves the month to target, or to its own
// name in folder when target is empty. An existing file, which may hold the
// user's corrections, is replaced only with replace set. ui hears the page
// reader's messages.
PageImport ImportPageToFile(const QString& page, const QString& folder, const QString& target, bool replace,
                            model::CTempex& month, platform::UserInterface& ui);

// A saved time-card page merged into the month file the user corrected since
// the last import (app/monthmerge.h), against the base its history keeps.
struct PageMerge {
  enum class Result {
    Merged,
    Imported,     // there was no month file: written as an import writes it
    Unreadable,   // the page could not be read: the reader has told the user
    NoDays,       // the page holds no day
    CannotRead,   // the month file cannot be read (error says why)
    OtherPerson,  // the page is another person's month (error says whose)
    OtherMonth,   // the page is of another month or year than the file
    CannotSave,   // error holds the reason
  };
  Result result = Result::Unreadable;
  QString target;
  QString error;
  QString historyWarning;
  bool hadBase = false;
  CarriedBalance balance;
  MergeResult merge;  // Merged: the month written, with what was taken, kept and in conflict
};

// Reads the page as an import reads it (the balance carried in from folder),
// merges it into target (its own name in folder when empty), computes and
// saves the merged month with the reason "merge" and the page's month as the
// next merge's base. Any refusal leaves the file as it was, byte for byte.
PageMerge MergePageIntoFile(const QString& page, const QString& folder, const QString& target, MergeSide prefer,
                            platform::UserInterface& ui);

}  // namespace app
