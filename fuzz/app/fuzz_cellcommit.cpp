// Any text typed into any cell of the month sheet, as a run of commits through
// the document: after each commit the month writes a month file that reads back
// to the same bytes, and a commit the document refuses (a cell it marks red)
// leaves the month's bytes as they were, with the exceptions the sheet's rules
// make: a trip missing a time is no trip, so its cells turn red while the first
// slot is cleared; a day's stamps are the valid texts of its six cells, in
// order, so a refused text typed over a stamp leaves that stamp out; and a
// refused balance carried in or overtime is no value, so the field is unset. At the end,
// undoing every step brings back the month the run started from.
//
// The input is a run of records: a byte for the row, a byte for the column, a
// byte for the text's length, then the text (UTF-8; the last one is cut at the
// input's end).

#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/document.h"
#include "app/monthsheet.h"
#include "app/sheetlayout.h"
#include "model/monthfile.h"
#include "model/reviewhost.h"
#include "platform/ui.h"
#include "runfolder.h"

namespace {

QByteArray Bytes(const app::CTempex_ZUNKDoc& doc) { return model::SerializeMonth(doc.Month()); }

void CheckReadsBack(const QByteArray& bytes) {
  model::CTempex read;
  platform::QuietUi quiet;
  if (model::DeserializeMonth(bytes, read, quiet) != model::MonthFileResult::Ok) __builtin_trap();
  if (model::SerializeMonth(read) != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The document's settings (PATH) are read from a folder of the run's own.
  const QString home = fuzz_support::MakeRunFolder("fuzz_cellcommit");
  if (::setenv("XDG_CONFIG_HOME", home.toLocal8Bit().constData(), 1) != 0) std::abort();
  if (::setenv("XDG_STATE_HOME", home.toLocal8Bit().constData(), 1) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace app::sheet;
  platform::QuietUi ui;
  model::NoReviewHost review;
  app::CTempex_ZUNKDoc doc(ui, review);
  doc.NewMonth(2024, 2);
  doc.Recompute();
  const QByteArray start = Bytes(doc);

  std::size_t at = 0;
  for (int commits = 0; at + 3 <= size && commits < 64; ++commits) {
    const int row = data[at] % ROWS;
    const int column = data[at + 1] % COLS;
    const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + at + 3), qsizetype(length));
    at += 3 + length;

    // Computed as the sheet shows it, so that only the commit can change it.
    doc.Recompute();
    const QByteArray before = Bytes(doc);
    const auto writes = doc.CommitSheetCell(row, column, [&](int r, int c) {
      return r == row && c == column ? text : app::MonthSheet(doc.Month(), app::HINT_ALL).Text(r, c);
    });
    // The trip's two times are one justification: while either is missing or
    // wrong it is no trip, so a red trip cell is not a refusal.
    const auto role = app::RoleAt(row, column).role;
    const bool trip = role == app::SheetRole::TripIn || role == app::SheetRole::TripOut;
    bool refused = false;
    for (const auto& w : writes) refused = refused || (!trip && w.background == app::SHEET_RED);
    const QByteArray after = Bytes(doc);
    if (role == app::SheetRole::Stamp && refused && row - FIRST_DAY_ROW < doc.Month().GetSize()) {
      // The six cells' texts as written back: the stamps kept are the ones not red.
      QStringList kept;
      for (const auto& w : writes)
        if (w.text && !w.text->isEmpty() && w.background != app::SHEET_RED) kept << *w.text;
      const model::CDay& day = doc.Month()[row - FIRST_DAY_ROW];
      if (day.GetSize() != kept.size()) __builtin_trap();
      for (qsizetype i = 0; i < day.GetSize(); ++i) {
        const bool lunchExit = day[i].IsExit() && day[i].IsLunch();
        if ((lunchExit ? QStringLiteral("P ") : QString()) + day[i].Format() != kept[i]) __builtin_trap();
      }
    } else if (role == app::SheetRole::PreviousBalance || role == app::SheetRole::Overtime) {
      const model::CTempex& m = doc.Month();
      if (refused && (role == app::SheetRole::PreviousBalance ? m.m_saldoPrec : m.m_straordinario).IsSet())
        __builtin_trap();
    } else if (refused && after != before) {
      __builtin_trap();
    }
    CheckReadsBack(after);
  }
  while (doc.CanUndo()) doc.Undo();
  if (Bytes(doc) != start) __builtin_trap();
  return 0;
}
