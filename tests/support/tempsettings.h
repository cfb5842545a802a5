#pragma once

// Points the settings store, the protection key and the recovery copies of
// this process at a fresh temporary folder, as XDG_CONFIG_HOME, XDG_DATA_HOME
// and XDG_STATE_HOME, for one test.

#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

namespace testing_support {

class TempSettings {
 public:
  TempSettings() { Point(m_dir.path()); }
  // Later protections use another key folder, as another user's would.
  void UseDataHome(const QString& path) { ::setenv("XDG_DATA_HOME", path.toLocal8Bit().constData(), 1); }
  QString Path() const { return m_dir.path(); }
  QString ConfigHome() const { return m_dir.path() + "/config"; }
  QString DataHome() const { return m_dir.path() + "/data"; }
  QString StateHome() const { return m_dir.path() + "/state"; }

 private:
  void Point(const QString& root) {
    ::setenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit().constData(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/state").toLocal8Bit().constData(), 1);
    // QSettings reads XDG_CONFIG_HOME once per process; later tests in the same
    // process need the path set again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + "/config");
  }

  QTemporaryDir m_dir;
};

}  // namespace testing_support
