#pragma once

// The month-close check: everything that still stands between a month and the
// administration, found in one pass so the window's panel, `tempex check`, the
// year overview and the questions before printing and mailing agree.
//
// A finding belongs to a day or to the month as a whole, has a kind and a
// sentence for the user, and names the cell of the month sheet where it is put
// right. Findings come in a fixed order: the month's first, then day by day.

#include <QString>
#include <QStringList>

#include <vector>

namespace model {
class CTempex;
}
namespace platform {
class UserInterface;
}

namespace app {

enum class FindingKind {
  // The month's own, in this order.
  NoName,                // the forms and the mail need a name
  BalanceChain,          // carried in differs from what the previous month's file carried out
  TooManyMissingStamps,  // the statement lists only so many missing stamps
  TooManyDiversi,        // ... and only so many reasons of "Diversi"
  // A day's, in this order.
  ToJustify,       // the review rule marks the day and it holds no justification
  UnpairedStamps,  // the model finds the day's stamps inconsistent
  TripUnset,       // a laboratory trip without its start or end
};

struct Finding {
  int day = -1;  // day index 0-30; -1 for a finding of the month
  FindingKind kind = FindingKind::NoName;
  QString message;
  // The month sheet's cell that puts it right (app/sheetlayout.h).
  int row = 0;
  int column = 0;
};

// "no-name", "balance-chain", "too-many-missing-stamps", "too-many-diversi",
// "to-justify", "unpaired-stamps", "trip-unset": the names scripts read.
QString FindingKindName(FindingKind kind);

// The statement lists STATEMENT_LIST_ROWS missing-stamp justifications and as
// many "Diversi" with their reasons; more do not fit. Both ask a computed
// month (its per-kind counters). The questions before printing and the check
// ask these, and nothing else, so they never disagree.
bool TooManyMissingStamps(const model::CTempex& computed);
bool TooManyDiversi(const model::CTempex& computed);

// Checks the month as the model computes it today (on a copy: a month read
// from its file is judged by the current rules, its stored values stay). With
// the path of the month's own file, the balance carried in is also checked
// against the file of the month before in the same folder: nothing when that
// file is missing, unreadable or another person's. Without a path the chain is
// not checked. Reads that one file at most; writes nothing.
std::vector<Finding> CheckMonth(const model::CTempex& month, const QString& monthFile = {});

// The steps that send the month out, and ask first while findings remain.
enum class CloseStep { Print, Mail };

// How many findings remain, asked before the step: Yes goes on, No stops so
// the user can look at them first. Empty when none remain.
QString FindingsQuestion(std::size_t count, CloseStep step);

// Checks the month (as CheckMonth) and, while findings remain, asks the
// question through ui: true to go on, false when the user looks first.
bool GoOnDespiteFindings(const model::CTempex& month, const QString& monthFile, CloseStep step,
                         platform::UserInterface& ui);

}  // namespace app
