/*
 * Reads and writes the binary month file laid out in monthfile.h, and builds the file names and
 * checks around it. SerializeMonth writes the two header words and then the month record through
 * WriteDay. DeserializeMonth checks those words and reads the record back through ReadMonthRecord
 * and ReadDay, which must visit the fields in exactly the same order. LoadMonthFile checks the
 * file before handing its bytes to DeserializeMonth, and SaveMonthFile passes the serialized bytes
 * to the atomic writer. ReadPreviousBalance loads another month only to take its carried balance.
 */
#include "model/monthfile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include "model/archive.h"
#include "model/ctempex.h"
#include "platform/atomicfile.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/path.h"
#include "platform/ui.h"

namespace model {
namespace {

// The smallest day record: an empty narrow reason (1 byte), a 32-bit date, no
// stamps. Used to refuse a day count that the remaining bytes cannot hold.
constexpr std::int64_t kMinDayRecordBytes = 12 * 4 + 12 * 4 + 1 + 4 + 4 + 6 * 4 + 3 * 4 + 4;
// A stamp is a uint32 flags word and an int32 minute count, 4 + 4 bytes. The day minimum above
// adds up to 48 + 48 + 1 + 4 + 4 + 24 + 12 + 4 = 145 bytes.
constexpr std::int64_t kStampBytes = 8;

// A time is stored as its minute count alone, and ReadHour passes that count back to the CHour
// constructor.
void WriteHour(ArchiveWriter& w, CHour h) { w.WriteInt32(h.GetMinutes()); }
CHour ReadHour(ArchiveReader& r) { return CHour(r.ReadInt32()); }

// Flags are stored as whatever integer is in memory, which is 0 or 1.
std::int32_t ReadFlag(ArchiveReader& r) { return r.ReadInt32(); }

// The field order here is the file format, and ReadDay reads the same fields in the same order. A
// field moved, added or dropped in one must change in the other and in the layout in monthfile.h,
// or every later field is read from the wrong offset.
void WriteDay(ArchiveWriter& w, const CDay& day) {
  for (const auto& slot : day.m_giustTime)
    for (CHour t : slot) WriteHour(w, t);
  for (CHour h : {day.m_srvElast, day.m_srvAssenze, day.m_srvPresenza, day.m_oreLavoro, day.m_altreDiur, day.m_elast,
                  day.m_pausaPranzo, day.m_deltTrasf, day.m_trasf, day.m_diurno, day.m_saldo, day.m_oreDovute})
    WriteHour(w, h);
  w.WriteString(day.m_strMotivo);
  w.WriteInt32(day.m_bServerError);
  w.WriteDate(day.m_date);
  for (std::int32_t flag : {day.m_bLunchFromGiust, day.m_bHoliday, day.m_bLunchDeclared, day.m_bServerJustified,
                            day.m_bValid, day.m_bElastManual})
    w.WriteInt32(flag);
  for (std::int32_t kind : day.m_giustKind) w.WriteInt32(kind);
  // The stamp count goes before the stamps so that ReadDay knows how many flag/minute pairs
  // follow.
  w.WriteInt32(static_cast<std::int32_t>(day.GetSize()));
  for (const CTimbratura& stamp : day.m_stamps) {
    w.WriteUInt32(stamp.GetFlags());
    w.WriteInt32(stamp.GetMinutes());
  }
}

void ReadDay(ArchiveReader& r, CDay& day) {
  for (auto& slot : day.m_giustTime)
    for (CHour& t : slot) t = ReadHour(r);
  for (CHour* h :
       {&day.m_srvElast, &day.m_srvAssenze, &day.m_srvPresenza, &day.m_oreLavoro, &day.m_altreDiur, &day.m_elast,
        &day.m_pausaPranzo, &day.m_deltTrasf, &day.m_trasf, &day.m_diurno, &day.m_saldo, &day.m_oreDovute})
    *h = ReadHour(r);
  day.m_strMotivo = r.ReadString();
  day.m_bServerError = ReadFlag(r);
  day.m_date = r.ReadDate();
  for (std::int32_t* flag : {&day.m_bLunchFromGiust, &day.m_bHoliday, &day.m_bLunchDeclared, &day.m_bServerJustified,
                             &day.m_bValid, &day.m_bElastManual})
    *flag = ReadFlag(r);
  for (std::int32_t& kind : day.m_giustKind) kind = r.ReadInt32();
  const std::int32_t stamps = r.ReadInt32();
  // This is checked before reserve, so a count the remaining bytes cannot hold, at 8 bytes a
  // stamp, is refused before any memory is set aside for it.
  r.RequireItems(stamps, kStampBytes);
  day.m_stamps.clear();
  day.m_stamps.reserve(stamps);
  for (std::int32_t i = 0; i < stamps; ++i) {
    CTimbratura stamp;
    stamp.SetFlags(r.ReadUInt32());
    stamp.SetMinutes(r.ReadInt32());
    day.m_stamps.append(stamp);
  }
}

void ReadMonthRecord(ArchiveReader& r, CTempex& month) {
  for (CHour* h :
       {&month.m_totOreLavoro, &month.m_totAltreDiur, &month.m_totDeltTrasf, &month.m_totTrasf, &month.m_totDiurno,
        &month.m_totSaldo, &month.m_saldoPrec, &month.m_straordinario, &month.m_saldoSucc})
    *h = ReadHour(r);
  month.m_strNome = r.ReadString();
  const std::int32_t days = r.ReadInt32();
  // A count above 31 throws at once, and DeserializeMonth reports that as Damaged. A count within
  // range must still fit the remaining bytes at 145 bytes a day.
  if (days > TPX_MAX_DAYS) throw ArchiveException("more days than a month has");
  r.RequireItems(days, kMinDayRecordBytes);
  month.m_days.resize(days);
  for (CDay& day : month.m_days) ReadDay(r, day);
}

QString FileError(const QString& what, const QString& path, const QFileDevice& file) {
  return QStringLiteral("%1 %2: %3").arg(what, path, file.errorString());
}

}  // namespace

// The header words go first so that LoadMonthFile and DeserializeMonth can both reject a foreign
// file from its first 8 bytes.
QByteArray SerializeMonth(const CTempex& month) {
  ArchiveWriter w;
  w.WriteUInt32(TPX_MAGIC);
  w.WriteUInt32(TPX_VERSION);
  for (CHour h : {month.m_totOreLavoro, month.m_totAltreDiur, month.m_totDeltTrasf, month.m_totTrasf, month.m_totDiurno,
                  month.m_totSaldo, month.m_saldoPrec, month.m_straordinario, month.m_saldoSucc})
    WriteHour(w, h);
  w.WriteString(month.m_strNome);
  w.WriteInt32(static_cast<std::int32_t>(month.GetSize()));
  for (const CDay& day : month.m_days) WriteDay(w, day);
  return w.Bytes();
}

MonthFileResult DeserializeMonth(QByteArrayView bytes, CTempex& month, platform::UserInterface& ui) {
  ArchiveReader r(bytes);
  try {
    const std::uint32_t magic = r.ReadUInt32();
    const std::uint32_t version = r.ReadUInt32();
    if (magic != TPX_MAGIC || version != TPX_VERSION) {
      ui.MessageBox(QString::fromUtf16(kWrongTypeMessage), platform::MsgIcon::Error);
      return MonthFileResult::WrongType;
    }
    // Read into a fresh month so that damage found late leaves the user's month
    // whole. The counters are not stored: they stay as they were until the next
    // Compute, and so do the progress routine and its data.
    CTempex loaded;
    ReadMonthRecord(r, loaded);
    loaded.m_nGiustDays = month.m_nGiustDays;
    loaded.m_giustHours = month.m_giustHours;
    loaded.m_pfnProgress = month.m_pfnProgress;
    loaded.m_pProgressData = month.m_pProgressData;
    month = std::move(loaded);
    return MonthFileResult::Ok;
  } catch (const ArchiveException&) {
    return MonthFileResult::Damaged;
  }
}

MonthFileResult LoadMonthFile(const QString& path, CTempex& month, platform::UserInterface& ui, QString* error) {
  // refuse reports a failure found before QFile is asked, worded from a platform error code rather
  // than from QFile's error string.
  auto refuse = [&](std::uint32_t code) {
    if (error) *error = QStringLiteral("Cannot open %1: %2").arg(path, platform::ErrorWords(code));
    return MonthFileResult::CannotOpen;
  };
  if (QFileInfo(path).isDir()) return refuse(platform::ERROR_DIRECTORY);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = FileError(QStringLiteral("Cannot open"), path, file);
    return MonthFileResult::CannotOpen;
  }
  // The header first: a device or a huge file is refused before it is read.
  QByteArray bytes = file.read(8);
  // A file shorter than 8 bytes skips the header and size checks, and its bytes go to
  // DeserializeMonth to be judged there.
  if (bytes.size() == 8) {
    ArchiveReader header(bytes);
    const std::uint32_t magic = header.ReadUInt32();
    const std::uint32_t version = header.ReadUInt32();
    if (magic != TPX_MAGIC || version != TPX_VERSION) {
      ui.MessageBox(QString::fromUtf16(kWrongTypeMessage), platform::MsgIcon::Error);
      if (error) *error = QString::fromUtf16(kWrongTypeMessage);
      return MonthFileResult::WrongType;
    }
    // A sequential device has no size to check, so it is refused as Damaged, and so is any file
    // over 1 MiB whose header was found right.
    if (file.isSequential() || file.size() > TPX_MAX_FILE_BYTES) {
      if (error)
        *error = QStringLiteral("The month file %1 is larger than any month can be (%2 bytes at most).")
                     .arg(path)
                     .arg(TPX_MAX_FILE_BYTES);
      return MonthFileResult::Damaged;
    }
    // This reads at most TPX_MAX_FILE_BYTES more, so the buffer stays within 8 bytes plus 1 MiB
    // even if the file grew after the size check.
    bytes += file.read(TPX_MAX_FILE_BYTES);
  }
  // A failed read of the header or of the rest is reported as CannotOpen, with QFile's reason,
  // before any byte is parsed.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = FileError(QStringLiteral("Cannot read"), path, file);
    return MonthFileResult::CannotOpen;
  }
  // DeserializeMonth checks the header again and shows the wrong-type message itself. The error
  // text here only mirrors its result, which is never CannotOpen.
  const MonthFileResult result = DeserializeMonth(bytes, month, ui);
  if (error) {
    if (result == MonthFileResult::Damaged)
      *error = QStringLiteral("The month file %1 is damaged: it ends early or holds impossible counts.").arg(path);
    else if (result == MonthFileResult::WrongType)
      *error = QString::fromUtf16(kWrongTypeMessage);
  }
  return result;
}

MonthFileResult SaveMonthFile(const QString& path, const CTempex& month, QString* error) {
  QString why;
  // The whole month is serialized in memory before the disk is touched; on failure, why receives
  // the writer's reason.
  if (!platform::WriteFileAtomically(path, SerializeMonth(month), &why)) {
    if (error) *error = QStringLiteral("Cannot save %1: %2").arg(path, why);
    return MonthFileResult::CannotSave;
  }
  return MonthFileResult::Ok;
}

QString MonthFileName(const QString& folder, int year, int month) {
  // The month is padded to two digits: month 3 gives "<year>_03.tpx" and month 12 gives
  // "<year>_12.tpx".
  const QString name = QStringLiteral("%1_%2.tpx").arg(year).arg(month, 2, 10, QLatin1Char('0'));
  return platform::PathAppend(folder, name);
}

bool SamePerson(const QString& a, const QString& b) {
  // This drops every character QChar counts as space, not only blanks, then case-folds the rest,
  // so punctuation such as an apostrophe must still match.
  auto folded = [](const QString& name) {
    QString out;
    for (const QChar c : name)
      if (!c.isSpace()) out += c;
    return out.toCaseFolded();
  };
  return folded(a) == folded(b);
}

bool ReadPreviousBalance(const QString& path, CHour& balance, platform::UserInterface& ui) {
  // A scratch month is loaded so that nothing of the caller's changes; only its m_saldoSucc is
  // taken.
  CTempex previous;
  QString error;
  const MonthFileResult result = LoadMonthFile(path, previous, ui, &error);
  if (result == MonthFileResult::Ok) {
    balance = previous.m_saldoSucc;
    return true;
  }
  // The wrong-type message has been shown already.
  if (result != MonthFileResult::WrongType) ui.MessageBox(error, platform::MsgIcon::Error);
  return false;
}

}  // namespace model
