/*
 * Runs the Python SMTP peer script in serve mode on the temporary folder and takes its port from
 * the first line it prints. Commands, WaitForCommand and Messages only read what the script leaves
 * in that folder: log.txt with one command per line, and message-*.eml files. Parse runs the same
 * script in parse mode and reads the JSON it prints.
 */
#include "support/smtppeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace nettest {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kScript = QStringLiteral(TEMPEX_FIXTURES_DIR "/smtp_peer.py");

}  // namespace

SmtpPeer::SmtpPeer(const QString& mode) {
  // Standard error goes to the test's own output, so only the port line arrives on the channel
  // read below.
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.start(kPython, {kScript, QStringLiteral("serve"), m_dir.path(), mode});
  if (!m_process.waitForStarted(10000)) {
    m_error = m_process.errorString();
    return;
  }
  QDeadlineTimer deadline(15000);
  // Waits in slices of the time left, at least 1 ms, and stops early if the peer exits.
  while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
    m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  const QByteArray line = m_process.readLine().trimmed();
  // With no line before the deadline, line is empty, the error quotes nothing and the port stays
  // 0.
  if (!line.startsWith("PORT ")) {
    m_error = QStringLiteral("no port from the SMTP peer: '%1'").arg(QString::fromLatin1(line));
    return;
  }
  // "PORT 2525" gives mid(5) "2525", so the port is 2525; text that is not a number gives 0.
  m_port = static_cast<std::uint16_t>(line.mid(5).toUInt());
}

SmtpPeer::~SmtpPeer() {
  // Nothing to stop when the start failed or the peer already exited.
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.closeWriteChannel();  // the peer stops when its input closes
  if (!m_process.waitForFinished(10000)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

QStringList SmtpPeer::Commands() const {
  QFile log(m_dir.filePath(QStringLiteral("log.txt")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool SmtpPeer::WaitForCommand(const QString& prefix, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    // Rereads the whole log every 20 ms; the check comes before the deadline test, so even a
    // timeout of 0 looks once.
    for (const QString& c : Commands())
      if (c.startsWith(prefix, Qt::CaseInsensitive)) return true;
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
}

QStringList SmtpPeer::Messages() const {
  QDir dir(m_dir.path());
  QStringList found;
  // Sorted by file name.
  for (const QString& name : dir.entryList({QStringLiteral("message-*.eml")}, QDir::Files, QDir::Name))
    found << dir.filePath(name);
  return found;
}

bool SmtpPeer::Parse(const QString& messagePath, const QString& outDir, Parsed& parsed, QString* error) {
  QProcess parser;
  parser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  parser.start(kPython, {kScript, QStringLiteral("parse"), messagePath, outDir});
  if (!parser.waitForFinished(20000) || parser.exitCode() != 0) {
    if (error) *error = QStringLiteral("the parser failed: %1").arg(parser.errorString());
    parser.kill();
    parser.waitForFinished(5000);
    return false;
  }
  // Output that is not a JSON object yields an empty object, so subject, text and attachments come
  // back empty while the call still returns true.
  const QJsonObject o = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
  parsed.subject = o.value(QStringLiteral("subject")).toString();
  parsed.text = o.value(QStringLiteral("text")).toString();
  parsed.attachments.clear();
  for (const QJsonValue& v : o.value(QStringLiteral("attachments")).toArray()) parsed.attachments << v.toString();
  return true;
}

}  // namespace nettest
