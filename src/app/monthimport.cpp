/*
 * Turns a saved time-card page into a month file, either replacing it (ImportPageToFile) or
 * merging into it (MergePageIntoFile). Both run ImportPage, which reads the page, carries the
 * previous month's balance, reviews the days and computes the month. Both then write only through
 * WriteMonthFile, so every version reaches the history. A merge loads the user's file and refuses
 * another person's month or another month. It then takes the base from the history's newest import
 * or merge and hands all three months to MergeMonths. The smaller helpers format the days to
 * justify and fill the absence counters from a computed copy.
 */
#include "app/monthimport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/monthhistory.h"

#include "import/htmlreader.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/reviewhost.h"
#include "platform/exceptions.h"
#include "platform/ui.h"

namespace app {

// month <= 1 sends January, and anything below it, to December of the year before: 2024/1 gives
// 2023/12, while 2024/5 gives 2024/4.
YearMonth PreviousMonth(int year, int month) {
  return month <= 1 ? YearMonth{year - 1, 12} : YearMonth{year, month - 1};
}

CarriedBalance CarryPreviousBalance(model::CTempex& month, const QString& folder, platform::UserInterface& ui) {
  using Result = CarriedBalance::Result;
  CarriedBalance c;
  const YearMonth previousMonth = PreviousMonth(month.GetYear(), month.GetMonth());
  c.path = model::MonthFileName(folder, previousMonth.year, previousMonth.month);
  model::CTempex previous;
  // Existence is checked before loading so a failed load can be told apart: a missing file becomes
  // NotFound with a sentence made here, and a file that is there but fails becomes Refused with
  // the reader's own sentence.
  const bool exists = QFileInfo::exists(c.path);
  switch (model::LoadMonthFile(c.path, previous, ui, &c.fileError)) {
    case model::MonthFileResult::Ok: break;
    // A wrong type is reported to the user by the reader through ui, so its sentence moves into
    // why and fileError is left empty.
    case model::MonthFileResult::WrongType:
      c.result = Result::WrongType;
      c.why = c.fileError;
      c.fileError.clear();
      return c;
    default:
      c.result = exists ? Result::Refused : Result::NotFound;
      c.why = exists ? c.fileError : QStringLiteral("%1 not found").arg(c.path);
      return c;
  }
  // A file that loaded leaves no file error to report.
  c.fileError.clear();
  // Names are compared only when both months have one, so an unnamed month on either side still
  // carries its balance.
  if (!previous.m_strNome.isEmpty() && !month.m_strNome.isEmpty() &&
      !model::SamePerson(previous.m_strNome, month.m_strNome)) {
    c.result = Result::OtherPerson;
    c.why = QStringLiteral("%1 is %2's month, not %3's").arg(c.path, previous.m_strNome, month.m_strNome);
    return c;
  }
  // This is the only path that changes month; result keeps its default, Carried.
  month.m_saldoPrec = previous.m_saldoSucc;
  return c;
}

// Two unset balances do not break the chain, and two set ones are compared by minutes: 60 and 60
// hold, 60 and unset break.
bool BalanceChainBreaks(model::CHour carriedIn, model::CHour previousCarriedOut) {
  if (carriedIn.IsSet() != previousCarriedOut.IsSet()) return true;
  return carriedIn.IsSet() && carriedIn.GetMinutes() != previousCarriedOut.GetMinutes();
}

QString DayStampsText(const model::CDay& day) {
  QStringList stamps;
  // Each stamp is formatted, with "P" in front of a lunch stamp, and the stamps are joined by
  // single spaces.
  for (const auto& stamp : day.m_stamps) stamps << (stamp.IsLunch() ? QStringLiteral("P") : QString()) + stamp.Format();
  return stamps.join(QLatin1Char(' '));
}

QStringList DayServerNotes(const model::CDay& day) {
  QStringList notes;
  if (day.m_srvAssenze.IsSet()) notes << QStringLiteral("absence ") + day.m_srvAssenze.Format();
  if (day.m_bServerError) notes << QCoreApplication::translate("app::MonthImport", "server error");
  if (day.m_bServerJustified) notes << QCoreApplication::translate("app::MonthImport", "justified on the server");
  return notes;
}

QStringList DaysToJustify(const model::CTempex& month) {
  QStringList lines;
  for (qsizetype i = 0; i < month.GetSize(); ++i) {
    if (!month.NeedsReview(i)) continue;
    const model::CDay& day = month[i];
    // The day number is the index plus one, right-aligned to two places: index 4 gives " 5".
    QStringList parts{QStringLiteral("%1 %2").arg(i + 1, 2).arg(model::GetWeekdayName(day))};
    if (day.GetSize() > 0) parts << DayStampsText(day);
    parts << DayServerNotes(day);
    lines << parts.join(QStringLiteral("  "));
  }
  return lines;
}

void FillCounters(model::CTempex& month) {
  // Compute runs on a copy, so only the two counters are written back and every other value of
  // month stays as it was read.
  model::CTempex computed = month;
  computed.Compute();
  month.m_nGiustDays = computed.m_nGiustDays;
  month.m_giustHours = computed.m_giustHours;
}

ImportedPage ImportPage(const QString& page, const QString& folder, model::CTempex& month, platform::UserInterface& ui,
                        model::IReviewHost& review, const std::function<bool(const CarriedBalance&)>& afterCarry) {
  ImportedPage r;
  // Only InvalidArgumentException is caught and shown as an error, which leaves read false; any
  // other exception leaves this function.
  try {
    r.read = importer::ReadHtml(month, page, ui);
  } catch (const platform::InvalidArgumentException& e) {
    ui.MessageBox(QString::fromUtf8(e.what()), platform::MsgIcon::Error);
  }
  // ProgressEnd runs after a successful read, a failed one, or a caught exception alike.
  ui.ProgressEnd();
  if (!r.read) return r;
  // Messages from the carry are silenced, because the caller explains a missing balance from
  // r.balance.
  platform::QuietUi quiet;
  r.balance = CarryPreviousBalance(month, folder, quiet);
  // An empty afterCarry never stops the import.
  if (afterCarry && !afterCarry(r.balance)) {
    r.stopped = true;
    return r;
  }
  month.ReviewDays(review);
  month.Compute();
  return r;
}

bool HoldsUserEntries(const model::CTempex& month) {
  if (month.m_straordinario.IsSet()) return true;
  for (const model::CDay& day : month.m_days) {
    // A typed flexible time counts as a user entry, and so does any justification slot whose kind
    // is not GIUST_NONE.
    if (day.GetSize() > 0 || day.m_bElastManual) return true;
    for (std::int32_t kind : day.m_giustKind)
      if (kind != model::GIUST_NONE) return true;
  }
  return false;
}

PageImport ImportPageToFile(const QString& page, const QString& folder, const QString& target, bool replace,
                            model::CTempex& month, platform::UserInterface& ui) {
  PageImport r;
  model::NoReviewHost noReview;
  const ImportedPage imported = ImportPage(page, folder, month, ui, noReview);
  if (!imported.read) return r;
  // A page without days is never written.
  if (month.GetSize() == 0) {
    r.result = PageImport::Result::NoDays;
    return r;
  }
  r.target = target.isEmpty() ? model::MonthFileName(folder, month.GetYear(), month.GetMonth()) : target;
  // This runs after ImportPage, so month has already been replaced in memory even when the
  // existing file is left alone.
  if (!replace && QFileInfo::exists(r.target)) {
    r.result = PageImport::Result::TargetExists;
    return r;
  }
  r.balance = imported.balance;
  // The month as imported is also the base of a later merge.
  const MonthWriteResult written = WriteMonthFile(r.target, month, MonthWrite{HistoryReason::Import, &month});
  // The history warning is copied before the save result is checked.
  r.historyWarning = written.historyWarning;
  if (!written.Saved()) {
    r.error = written.error;
    r.result = PageImport::Result::CannotSave;
    return r;
  }
  r.result = PageImport::Result::Saved;
  return r;
}

PageMerge MergePageIntoFile(const QString& page, const QString& folder, const QString& target, MergeSide prefer,
                            platform::UserInterface& ui) {
  PageMerge r;
  model::CTempex server;
  model::NoReviewHost noReview;
  // The page is read into its own month; days needing a justification are not asked about here.
  const ImportedPage imported = ImportPage(page, folder, server, ui, noReview);
  if (!imported.read) return r;
  if (server.GetSize() == 0) {
    r.result = PageMerge::Result::NoDays;
    return r;
  }
  r.balance = imported.balance;
  r.target = target.isEmpty() ? model::MonthFileName(folder, server.GetYear(), server.GetMonth()) : target;
  // With no file to merge into, the page is written as an import with itself as the base, and
  // r.merge.month shows what was written.
  if (!QFileInfo::exists(r.target)) {
    const MonthWriteResult written = WriteMonthFile(r.target, server, MonthWrite{HistoryReason::Import, &server});
    r.historyWarning = written.historyWarning;
    r.error = written.error;
    r.result = written.Saved() ? PageMerge::Result::Imported : PageMerge::Result::CannotSave;
    r.merge.month = server;
    return r;
  }

  model::CTempex mine;
  platform::QuietUi quiet;
  // The reader's sentence goes to r.error rather than to the user.
  if (model::LoadMonthFile(r.target, mine, quiet, &r.error) != model::MonthFileResult::Ok) {
    r.result = PageMerge::Result::CannotRead;
    return r;
  }
  // A month without a name is nobody else's, as with a carried balance.
  if (!mine.m_strNome.isEmpty() && !server.m_strNome.isEmpty() &&
      !model::SamePerson(mine.m_strNome, server.m_strNome)) {
    r.error = QStringLiteral("%1 is %2's month, the page %3's").arg(r.target, mine.m_strNome, server.m_strNome);
    r.result = PageMerge::Result::OtherPerson;
    return r;
  }
  // Days are matched by index in MergeMonths, so the month and year must agree first.
  if (mine.GetYear() != server.GetYear() || mine.GetMonth() != server.GetMonth()) {
    r.error = QStringLiteral("%1 holds %2/%3, the page %4/%5")
                  .arg(r.target)
                  .arg(mine.GetMonth(), 2, 10, QLatin1Char('0'))
                  .arg(mine.GetYear())
                  .arg(server.GetMonth(), 2, 10, QLatin1Char('0'))
                  .arg(server.GetYear());
    r.result = PageMerge::Result::OtherMonth;
    return r;
  }

  std::optional<model::CTempex> base;
  // A base that cannot be read is treated as no base, and then every part that differs becomes a
  // conflict.
  if (const std::optional<QByteArray> bytes = MonthHistory().MergeBase(r.target)) {
    model::CTempex read;
    if (model::DeserializeMonth(*bytes, read, quiet) == model::MonthFileResult::Ok) base = std::move(read);
  }
  // hadBase tells the caller whether the merge had a base to compare with.
  r.hadBase = base.has_value();
  r.merge = MergeMonths(base ? &*base : nullptr, mine, server, prefer);
  r.merge.month.Compute();
  // The page's month, not the merged one, is stored beside this version as the next merge's base.
  const MonthWriteResult written = WriteMonthFile(r.target, r.merge.month, MonthWrite{HistoryReason::Merge, &server});
  r.historyWarning = written.historyWarning;
  if (!written.Saved()) {
    r.error = written.error;
    r.result = PageMerge::Result::CannotSave;
    return r;
  }
  r.result = PageMerge::Result::Merged;
  return r;
}

}  // namespace app
