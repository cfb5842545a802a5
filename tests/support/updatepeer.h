#pragma once

// The demo server with an update folder of its own: the demo updater signed with
// a key made for the test run, so no secret key needs to live in the sources.

#include <curl/curl.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "support/fakeserver.h"
#include "update/signature.h"

namespace updatetest {

inline std::span<const unsigned char> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const unsigned char*>(b.constData()), std::size_t(b.size())};
}

inline QString Base64(const update::PublicKey& key) { return QString::fromStdString(update::EncodeBase64(key)); }

// Writes path and path.sig, the signature made with key.
inline bool WriteSigned(const QString& path, const QByteArray& content, const update::SecretKey& key) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther);
  const update::Signature signature = update::Sign(Bytes(content), key);
  QFile sig(path + ".sig");
  return sig.open(QIODevice::WriteOnly) && sig.write(reinterpret_cast<const char*>(signature.data()),
                                                     qint64(signature.size())) == qint64(signature.size());
}

inline QByteArray DemoUpdater() {
  QFile f(QStringLiteral(TEMPEX_FIXTURES_DIR "/attendance/update/UpdatePgm"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A GET with its query (which the program's client never sends), for the demo
// server's control endpoints; the body, or a null array.
inline QByteArray ControlGet(const QString& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return {};
  QByteArray body;
  const QByteArray u = url.toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, u.constData());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* d) {
        static_cast<QByteArray*>(d)->append(p, qsizetype(s * n));
        return s * n;
      });
  long status = 0;
  const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
  curl_easy_cleanup(curl);
  return ok ? (body.isNull() ? QByteArray("") : body) : QByteArray();
}

class UpdatePeer {
 public:
  UpdatePeer() {
    update::GenerateKeyPair(m_key);
    // Several of the client's 4097-byte pieces long, so a download can be
    // stopped halfway.
    m_published = DemoUpdater();
    for (int i = 0; i < 400; ++i) m_published += "# padding to make the download last a while\n";
    WriteSigned(m_publish.path() + "/UpdatePgm", m_published, m_key);
    m_server = testing_support::FakeServer::Demo({"--update", m_publish.path().toStdString()});
  }

  const update::SecretKey& Key() const { return m_key; }
  const QByteArray& Published() const { return m_published; }
  QString PublicKey() const { return Base64(m_key.Public()); }
  testing_support::FakeServer& Server() { return *m_server; }
  QString Url(const QString& path) const { return m_server->Url(path); }

  bool Reset() { return !ControlGet(Url("/_control/reset")).isNull(); }
  bool Arm(const QString& query) { return !ControlGet(Url("/_control/fault?" + query)).isNull(); }
  // The paths the server was asked for since the last reset, in order.
  QStringList Paths() {
    QStringList out;
    for (const auto& r : QJsonDocument::fromJson(ControlGet(Url("/_control/requests"))).array())
      out << r.toObject()["path"].toString();
    return out;
  }

 private:
  update::SecretKey m_key;
  QByteArray m_published;
  QTemporaryDir m_publish;
  std::unique_ptr<testing_support::FakeServer> m_server;
};

// The demo updater's record of its arguments in folder, once it appears within
// the time; empty when it does not.
inline QStringList WaitForRecord(const QString& folder, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  QFile record(folder + "/UpdatePgm.args");
  while (std::chrono::steady_clock::now() < deadline) {
    if (record.open(QIODevice::ReadOnly)) {
      QString text = QString::fromUtf8(record.readAll());
      if (text.endsWith('\n')) text.chop(1);
      return text.split('\n');
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

}  // namespace updatetest
