#pragma once

#include <QMap>
#include <QString>

#include "platform/keyring.h"

namespace testing_support {

// A keyring held in memory: one that answers, or one that never does (no
// session bus, no Secret Service). The tests look at m_entries directly.
class FakeKeyring final : public platform::Keyring {
 public:
  explicit FakeKeyring(bool answers = true) : m_answers(answers) {}

  Result Read(const QString& account, QString& secret) override {
    if (!m_answers) return Result::Unavailable;
    const auto it = m_entries.constFind(account);
    if (it == m_entries.constEnd()) return Result::NotFound;
    secret = *it;
    return Result::Done;
  }
  Result Write(const QString& account, const QString& secret) override {
    if (!m_answers) return Result::Unavailable;
    m_entries.insert(account, secret);
    return Result::Done;
  }
  Result Remove(const QString& account) override {
    if (!m_answers) return Result::Unavailable;
    return m_entries.remove(account) ? Result::Done : Result::NotFound;
  }

  QMap<QString, QString> m_entries;
  bool m_answers;
};

}  // namespace testing_support
