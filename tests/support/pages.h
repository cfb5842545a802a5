#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Time-card pages written by tools/attendance_pages.py into a temporary folder.
class PageMaker {
 public:
  PageMaker();
  bool IsValid() const { return m_dir.isValid(); }
  QString Dir() const { return m_dir.path(); }

  // Writes the page of a JSON month description (the text itself, or a fixture's
  // path) with the generator's options; the page's path, or empty on failure
  // (the generator's complaint is in LastError()).
  QString Page(const QString& name, const QByteArray& monthJson, const QStringList& options = {});
  QString FixturePage(const QString& name, const QString& fixture, const QStringList& options = {});

  QString LastError() const { return m_error; }

 private:
  QString Run(const QString& name, const QString& jsonPath, const QStringList& options);

  QTemporaryDir m_dir;
  QString m_error;
};

// The page the generator writes to its standard output for a JSON month (the
// path of its description) with the generator's options; empty on failure.
QByteArray GeneratedPage(const QString& jsonPath, const QStringList& options = {});
