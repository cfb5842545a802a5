#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace net {

class CPortIO;

// Mails the month's pages to the supervisor: one MIME multipart message with a
// fixed Italian text line and one base64 attachment per page, delivered in a
// plain SMTP dialogue (no authentication, no encryption).
//
// Use: set m_strServer ("host:port"; the first port written wins, so
// "mail:2525" + ":25" stays on 2525), AddAttachment for each page, then Send.
// Send may be called again: the attachments stay.
class CMailSender {
 public:
  CMailSender() = default;

  // Appends the base64 text of `bytes` under the attachment name `name`.
  void AddAttachment(const QByteArray& bytes, const QString& name);

  // Builds the message and delivers it. True when the server accepted it.
  // On false the last error tells why (87 for an address or attachment name
  // holding a line break: nothing is sent then; 1460 when a reply did not come
  // in time; 10057 when the server closed the connection; 995 when m_pCancel
  // was set; a socket error code when the server could not be reached), and
  // m_strReply holds the refusing reply when the server refused.
  bool Send(const QString& recipient, const QString& sender);

  // Fills m_strMessage with the message as Send sends it after DATA.
  void BuildMessage(const QString& recipient, const QString& sender);

  // RFC 4648 section 4 base64 of `input`, with padding and without line breaks.
  static void EncodeBase64(QByteArray& output, const QByteArray& input);

  // Reads one reply line, byte by byte, each byte within 2000 ms of the one
  // before. True when a line ending in a line feed arrived; `line` then holds
  // it, one character per byte, without its trailing CR/LF run. A line that did
  // not end in time is dropped.
  static bool ReadReplyLine(CPortIO& port, QString& line);

  // Reads one whole reply ("250-" lines up to the last "250 " line) within
  // timeoutMs and accepts it when the number on its last line is below 400; a
  // last line that starts with no number counts as 0. m_strReply keeps that
  // last line. A line longer than kMaxReplyLine, or a reply of more than
  // kMaxReplyLines lines, is refused (10053) rather than kept.
  bool CheckReply(CPortIO& port, std::uint32_t timeoutMs);
  bool CheckReply(CPortIO& port) { return CheckReply(port, m_nReplyTimeoutMs); }

  // How long a client waits for a reply: 5 minutes for each command's, 10 for
  // the one that accepts the message after its final ".", as mail servers may
  // check a message before they answer (RFC 5321, 4.5.3.2).
  static constexpr std::uint32_t kReplyTimeoutMs = 5 * 60 * 1000;
  static constexpr std::uint32_t kDataTimeoutMs = 10 * 60 * 1000;
  static constexpr int kMaxReplyLine = 4096;
  static constexpr int kMaxReplyLines = 1000;

  QString m_strMessage;
  QList<QByteArray> m_attachments;  // base64 text of each attachment
  QStringList m_attachmentNames;    // same index as m_attachments
  QString m_strServer;
  QString m_strReply;  // last line of the last reply read; empty when none came
  std::uint32_t m_nReplyTimeoutMs = kReplyTimeoutMs;
  std::uint32_t m_nDataTimeoutMs = kDataTimeoutMs;
  // Set (from another thread) to give up waiting; checked several times a second.
  const std::atomic<bool>* m_pCancel = nullptr;

 private:
  // CheckReply's work: false when no complete reply arrived, else the number.
  bool ReadReply(CPortIO& port, int& code, std::uint32_t timeoutMs);
  bool ReadLineBefore(CPortIO& port, QString& line, std::chrono::steady_clock::time_point deadline);
  bool Dialogue(CPortIO& port, const QString& recipient, const QString& sender);
};

}  // namespace net
