#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The protected password list kept in the SETTING value. Each blob is the
// password of one name, sealed for the current user with that name as its
// description; the program writes exactly one. Layout of SETTING (little-endian):
//   uint32 count C, then C times: uint32 length L, L bytes of one blob.
class CBlobList {
 public:
  qsizetype GetCount() const { return m_blobs.size(); }
  const QByteArray& GetAt(qsizetype index) const { return m_blobs.at(index); }
  void Add(QByteArray blob) { m_blobs.append(std::move(blob)); }
  void RemoveAll() { m_blobs.clear(); }

 private:
  QList<QByteArray> m_blobs;
};

// Protects the UTF-16LE bytes of text with its terminating zero under description
// and appends the blob. Answers its index, or -1 when nothing could be protected
// (nothing is appended then).
qsizetype ProtectSecret(CBlobList& list, const QString& text, const QString& description);

// The first blob, in list order, that unprotects and whose description equals
// description exactly gives its text in out; answers its index. -1 when none
// does, with out unchanged. Blobs of another user or key are skipped.
qsizetype FindSecret(const CBlobList& list, const QString& description, QString& out);

// Packs the list into the SETTING layout.
bool SaveBlobs(const CBlobList& list, QByteArray& out);

// Empties the list and fills it from the SETTING layout. A value cut short keeps
// the whole entries before the cut and answers false.
bool LoadBlobs(CBlobList& list, const QByteArray& bytes);
