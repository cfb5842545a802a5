/*
 * Seals strings into opaque blobs for a CBlobList, finds them again by description, and packs the
 * list into a flat byte value and back. ProtectSecret lays the text out as UTF-16LE with a
 * terminating zero unit and hands those bytes to the platform protection. FindSecret reverses that
 * layout. SaveBlobs and LoadBlobs write and read a 32-bit little-endian count followed by
 * length-prefixed blobs.
 */
#include "bloblist.h"

#include <cstdint>
#include <span>

#include "platform/littleendian.h"
#include "platform/protect.h"
#include "platform/secret.h"

qsizetype ProtectSecret(CBlobList& list, const QString& text, const QString& description) {
  // One extra unit holds the terminator, so "ab" gives 3 units and a 6-byte buffer.
  const std::size_t units = std::size_t(text.size()) + 1;
  platform::SecretBytes bytes(2 * units);
  for (std::size_t i = 0; i + 1 < units; ++i) {
    const char16_t u = text.at(qsizetype(i)).unicode();
    bytes.data()[2 * i] = static_cast<unsigned char>(u & 0xff);
    bytes.data()[2 * i + 1] = static_cast<unsigned char>(u >> 8);
  }
  // The last two bytes form the zero terminator; the loop above stops one unit short of it.
  bytes.data()[2 * units - 2] = bytes.data()[2 * units - 1] = 0;
  auto blob = platform::ProtectData(std::span<const unsigned char>(bytes.data(), bytes.size()), description);
  // On failure nothing is added, so the count and every existing index stay as they were.
  if (!blob) return -1;
  list.Add(std::move(*blob));
  return list.GetCount() - 1;
}

qsizetype FindSecret(const CBlobList& list, const QString& description, QString& out) {
  for (qsizetype i = 0; i < list.GetCount(); ++i) {
    auto opened = platform::UnprotectData(list.GetAt(i));
    if (!opened || opened->description != description) continue;
    // An odd trailing byte is dropped by the halving and never read.
    const std::size_t units = opened->data.size() / 2;
    const unsigned char* p = opened->data.data();
    std::size_t length = 0;
    while (length < units && (p[2 * length] | p[2 * length + 1]) != 0) ++length;
    QString text(qsizetype(length), Qt::Uninitialized);
    for (std::size_t k = 0; k < length; ++k) text[qsizetype(k)] = QChar(char16_t(p[2 * k] | (p[2 * k + 1] << 8)));
    // The old contents of out are wiped before being replaced, so an earlier secret does not stay
    // in its buffer.
    platform::WipeString(out);
    out = std::move(text);
    return i;
  }
  return -1;
}

bool SaveBlobs(const CBlobList& list, QByteArray& out) {
  out.clear();
  // Example: one blob of 5 bytes packs to 4 + 4 + 5 = 13 bytes.
  platform::AppendLe32(out, std::uint32_t(list.GetCount()));
  for (qsizetype i = 0; i < list.GetCount(); ++i) {
    platform::AppendLe32(out, std::uint32_t(list.GetAt(i).size()));
    out.append(list.GetAt(i));
  }
  return true;
}

bool LoadBlobs(CBlobList& list, const QByteArray& bytes) {
  list.RemoveAll();
  // Even an empty list needs its four count bytes; anything shorter is refused with the list left
  // empty.
  if (bytes.size() < 4) return false;
  const std::uint32_t count = platform::ReadLe32(bytes.constData());
  qsizetype at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each length is checked against the bytes that remain before it is read, so a short value
    // stops here with the earlier entries kept.
    if (bytes.size() - at < 4) return false;
    const std::uint32_t length = platform::ReadLe32(bytes.constData() + at);
    at += 4;
    // The remaining size is widened to 64 bits before it is compared with the 32-bit length.
    if (std::uint64_t(bytes.size() - at) < length) return false;
    list.Add(bytes.mid(at, qsizetype(length)));
    at += qsizetype(length);
  }
  return true;
}
