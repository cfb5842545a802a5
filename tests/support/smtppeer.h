#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace nettest {

// Debian's aiosmtpd, run by tests/fixtures/smtp_peer.py on a free port of
// 127.0.0.1 for the life of this object. Mode: "accept", "reject-rcpt",
// "silent" (never answers MAIL FROM) or "no-ehlo" (refuses EHLO).
class SmtpPeer {
 public:
  explicit SmtpPeer(const QString& mode);
  ~SmtpPeer();
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;

  // 0 when the server did not start; Error() then says why.
  std::uint16_t Port() const { return m_port; }
  QString Error() const { return m_error; }
  QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
  QString Folder() const { return m_dir.path(); }

  // The command lines the server read so far, in order.
  QStringList Commands() const;
  // Waits at most timeoutMs for a command line that starts with `prefix`
  // (case-insensitive).
  bool WaitForCommand(const QString& prefix, int timeoutMs) const;
  // Paths of the messages the server accepted, oldest first.
  QStringList Messages() const;

  struct Parsed {
    QString subject;
    QStringList attachments;
    QString text;
  };
  // Reads a saved message with Python's email parser; the decoded attachments
  // land in `outDir` under their names.
  static bool Parse(const QString& messagePath, const QString& outDir, Parsed& parsed, QString* error);

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  std::uint16_t m_port = 0;
  QString m_error;
};

}  // namespace nettest
