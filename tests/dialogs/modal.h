#pragma once

// Plays a user against a window opened with exec(): the action runs once the
// window is the active modal one. Bounded: after kTries polls without a modal
// window the test fails and the loop is left to the caller's own close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace dialogtest {

template <class Window>
void WhenModal(std::function<void(Window&)> action, int tries = 200) {
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [action, poll](int left) {
    if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      action(*w);
      *poll = nullptr;  // break the cycle
      return;
    }
    if (left <= 0) {
      ADD_FAILURE() << "no modal window appeared";
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, qApp, [poll, left] {
      if (*poll) (*poll)(left - 1);
    });
  };
  QTimer::singleShot(0, qApp, [poll, tries] {
    if (*poll) (*poll)(tries);
  });
}

// Writes a picture of the window to the build tree for a person to look at.
inline void Grab(QWidget& w, const QString& name) {
  const QString dir = QStringLiteral(TEMPEX_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  w.grab().save(dir + "/" + name + ".png");
}

}  // namespace dialogtest
