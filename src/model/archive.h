#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <stdexcept>

// The little-endian archive of the month file. Its forms are fixed by the files
// users already have; nothing here may change a byte of them.
namespace model {

// A read past the end of the data, or a length no remaining data could hold.
class ArchiveException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Marks a date written as 64 bits; an older form wrote a bare 32-bit count.
inline constexpr std::uint32_t CTIME_MARKER = 0x8000000A;

class ArchiveWriter {
 public:
  void WriteUInt32(std::uint32_t value);
  void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
  void WriteInt64(std::int64_t value);
  // FF FE FF, the length in UTF-16 code units with its escapes, the code units.
  void WriteString(const QString& text);
  // CTIME_MARKER, then the seconds since 1970 as 64 bits.
  void WriteDate(std::int64_t seconds);

  const QByteArray& Bytes() const { return m_bytes; }

 private:
  void WriteByte(std::uint8_t value) { m_bytes.append(static_cast<char>(value)); }
  void WriteUInt16(std::uint16_t value);

  QByteArray m_bytes;
};

// Reads what ArchiveWriter writes, plus the older forms still found in files:
// strings without the FF FE FF tag (single bytes of code page 1252) and dates
// as a 32-bit count. Every read checks the bytes left and throws ArchiveException
// rather than read past the end or reserve more than the data can hold.
class ArchiveReader {
 public:
  // The reader only views the bytes: they must outlive it.
  explicit ArchiveReader(QByteArrayView data) : m_data(data) {}
  explicit ArchiveReader(QByteArray&&) = delete;

  std::uint32_t ReadUInt32();
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  std::int64_t ReadInt64();
  QString ReadString();
  std::int64_t ReadDate();

  qsizetype Remaining() const { return m_data.size() - m_pos; }
  // Throws unless count items of itemBytes each can still be read.
  void RequireItems(std::int64_t count, std::int64_t itemBytes) const;

 private:
  std::uint8_t ReadByte();
  std::uint16_t ReadUInt16();
  QByteArrayView Take(qsizetype bytes);

  QByteArrayView m_data;
  qsizetype m_pos = 0;
};

}  // namespace model
