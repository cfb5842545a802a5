/*
 * ArchiveWriter appends integers, strings and dates to a growing byte buffer in little-endian
 * order, and ArchiveReader reads the same forms back from a borrowed view by moving a position
 * forward. Every reader call goes through Take, which checks the bytes left and throws
 * ArchiveException instead of reading past the end; a failed Take leaves the position unchanged.
 * Nothing in the stream names a field, so reads must come in the order the writes were made.
 */
#include "archive.h"

#include <QtEndian>

#include "platform/codepage.h"

namespace model {

void ArchiveWriter::WriteUInt16(std::uint16_t value) {
  char b[2];
  qToLittleEndian(value, b);
  m_bytes.append(b, 2);
}

void ArchiveWriter::WriteUInt32(std::uint32_t value) {
  char b[4];
  qToLittleEndian(value, b);
  m_bytes.append(b, 4);
}

void ArchiveWriter::WriteInt64(std::int64_t value) {
  char b[8];
  qToLittleEndian(value, b);
  m_bytes.append(b, 8);
}

void ArchiveWriter::WriteString(const QString& text) {
  // FF followed by the 16-bit 0xFFFE (bytes FE FF) is the wide tag that ReadString looks for.
  WriteByte(0xFF);
  WriteUInt16(0xFFFE);
  const auto length = static_cast<std::uint32_t>(text.size());
  if (length < 0xFF) {
    WriteByte(static_cast<std::uint8_t>(length));
  } else if (length < 0xFFFE) {
    WriteByte(0xFF);
    WriteUInt16(static_cast<std::uint16_t>(length));
  } else {
    WriteByte(0xFF);
    WriteUInt16(0xFFFF);
    WriteUInt32(length);
  }
  // For "Ab" the bytes are FF FE FF 02 41 00 62 00.
  for (QChar c : text) WriteUInt16(c.unicode());
}

void ArchiveWriter::WriteDate(std::int64_t seconds) {
  WriteUInt32(CTIME_MARKER);
  WriteInt64(seconds);
}

QByteArrayView ArchiveReader::Take(qsizetype bytes) {
  if (bytes < 0 || bytes > Remaining()) throw ArchiveException("unexpected end of the month file");
  // sliced gives a view into m_data, not a copy, so the piece is valid only while the caller's
  // bytes are.
  QByteArrayView piece = m_data.sliced(m_pos, bytes);
  m_pos += bytes;
  return piece;
}

void ArchiveReader::RequireItems(std::int64_t count, std::int64_t itemBytes) const {
  // Dividing the remaining bytes, rather than multiplying count by itemBytes, keeps the test from
  // overflowing; an itemBytes of zero or less rejects only negative counts.
  if (count < 0 || (itemBytes > 0 && count > Remaining() / itemBytes))
    throw ArchiveException("a count in the month file exceeds the data that follows");
}

std::uint8_t ArchiveReader::ReadByte() { return static_cast<std::uint8_t>(Take(1)[0]); }

std::uint16_t ArchiveReader::ReadUInt16() { return qFromLittleEndian<std::uint16_t>(Take(2).data()); }

std::uint32_t ArchiveReader::ReadUInt32() { return qFromLittleEndian<std::uint32_t>(Take(4).data()); }

std::int64_t ArchiveReader::ReadInt64() { return qFromLittleEndian<std::int64_t>(Take(8).data()); }

QString ArchiveReader::ReadString() {
  // The length prefix: one byte below 0xFF, else a 16-bit length below 0xFFFE,
  // else 0xFFFF and a 32-bit length. The 16-bit value 0xFFFE in place of a
  // length tags the text as UTF-16 and the prefix starts over.
  bool wide = false;
  std::uint32_t length = 0;
  for (int prefix = 0;; ++prefix) {
    const std::uint8_t b = ReadByte();
    if (b < 0xFF) {
      length = b;
      break;
    }
    const std::uint16_t w = ReadUInt16();
    if (w == 0xFFFE) {
      // prefix counts the passes through the loop, so a tag after the first FF and 16-bit value
      // marks a malformed text.
      if (prefix > 0) throw ArchiveException("a text in the month file carries its tag twice");
      wide = true;
      continue;
    }
    length = w < 0xFFFF ? w : ReadUInt32();
    break;
  }
  // An untagged text holds length single bytes, decoded as code page 1252.
  if (!wide) return platform::DecodeWindows1252(Take(static_cast<qsizetype>(length)));
  RequireItems(length, 2);
  const QByteArrayView units = Take(static_cast<qsizetype>(length) * 2);
  QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
  // Code unit i is read little-endian from byte offset 2 * i.
  for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(qFromLittleEndian<std::uint16_t>(units.data() + 2 * i));
  return text;
}

std::int64_t ArchiveReader::ReadDate() {
  const std::uint32_t first = ReadUInt32();
  // Any other first word is the older 32-bit count, read as signed, so 0xFFFFFFFF gives -1.
  if (first != CTIME_MARKER) return static_cast<std::int32_t>(first);
  return ReadInt64();
}

}  // namespace model
