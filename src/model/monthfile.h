#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "model/chour.h"

namespace platform {
class UserInterface;
}

namespace model {

class CTempex;

// The month file: TPX_MAGIC, TPX_VERSION, the month record, its day records.
// Layout of the month record, all little-endian, no padding:
//   +0   9 x int32   m_totOreLavoro, m_totAltreDiur, m_totDeltTrasf, m_totTrasf,
//                    m_totDiurno, m_totSaldo, m_saldoPrec, m_straordinario, m_saldoSucc
//   +36  string      m_strNome
//        int32       day count N, then N day records
// A day record:
//        12 x int32  m_giustTime, slot by slot
//        12 x int32  m_srvElast, m_srvAssenze, m_srvPresenza, then the nine computed
//                    values m_oreLavoro ... m_oreDovute
//        string      m_strMotivo
//        int32       m_bServerError
//        date        m_date
//        6 x int32   m_bLunchFromGiust, m_bHoliday, m_bLunchDeclared,
//                    m_bServerJustified, m_bValid, m_bElastManual
//        3 x int32   m_giustKind
//        int32       stamp count S, then S x (uint32 flags, int32 minutes)
// Unset times are 0x80000000. The per-kind counters are not stored.
inline constexpr std::uint32_t TPX_MAGIC = 0x67463673;
inline constexpr std::uint32_t TPX_VERSION = 0x01000000;

// No whole month has more days; a larger count can only come from damage.
inline constexpr std::int32_t TPX_MAX_DAYS = 31;
// A month of 31 days, each with far more stamps and text than any real day, stays
// well below this; a larger file is refused before it is read.
inline constexpr qint64 TPX_MAX_FILE_BYTES = 1024 * 1024;

enum class MonthFileResult {
  Ok,
  CannotOpen,  // missing or unreadable
  WrongType,   // not a month file, or another version: "Invalid File type or Invalid File version"
  Damaged,     // ends early, or a count no data could hold
  CannotSave,
};

inline constexpr const char16_t* kWrongTypeMessage = u"Invalid File type or Invalid File version";

QByteArray SerializeMonth(const CTempex& month);

// Reads the bytes into a fresh month and moves it into `month` only when the
// whole record was read: a rejected or damaged file leaves `month` as it was.
// A wrong type or version word is told through `ui`; other failures are left
// to the caller, which knows the path.
MonthFileResult DeserializeMonth(QByteArrayView bytes, CTempex& month, platform::UserInterface& ui);

// The same for a file. `error` (optional) receives a sentence for the user.
MonthFileResult LoadMonthFile(const QString& path, CTempex& month, platform::UserInterface& ui,
                              QString* error = nullptr);

// Writes a temporary file beside `path`, syncs it to disk and renames it over
// `path` only when every write succeeded, so a crash or a full disk during the
// save leaves the old file whole. `error` receives "Cannot save PATH: <reason>".
MonthFileResult SaveMonthFile(const QString& path, const CTempex& month, QString* error = nullptr);

// "<year>_<mm>.tpx" in the save folder, or relative when the folder is empty.
QString MonthFileName(const QString& folder, int year, int month);

// Whether two months' names (m_strNome) name the same person: equal but for
// case and blanks, so "ROSSI MARIO" and "Rossi  Mario" match, "D'Amico" does not.
bool SamePerson(const QString& a, const QString& b);

// The balance carried out of another month's file into `balance`. A missing,
// damaged or foreign file is told through `ui` and leaves `balance` unchanged.
bool ReadPreviousBalance(const QString& path, CHour& balance, platform::UserInterface& ui);

}  // namespace model
