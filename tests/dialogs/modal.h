#pragma once

// Plays a user against a window opened with exec(): the action runs once the
// window is the active modal one. Bounded both ways: no modal window within
// `tries` polls fails the test, and a window the action left open is closed
// (and the test failed) after kWatchdogMs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace dialogtest {

inline constexpr int kWatchdogMs = 5000;

template <class Window>
void WhenModal(std::function<void(Window&)> action, int tries = 500) {
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [action, poll](int left) {
    if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      action(*w);
      *poll = nullptr;  // break the cycle
      // A script that left the window open must not hang the test.
      QTimer::singleShot(kWatchdogMs, qApp, [window = QPointer<QWidget>(w)] {
        if (window && window->isVisible()) {
          ADD_FAILURE() << "the window stayed open after the script";
          window->close();
        }
      });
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
