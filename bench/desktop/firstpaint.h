#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace bench_desktop {

// Ends the program right after widget's first paint has run.
inline void QuitAfterFirstPaint(QWidget* widget) {
  struct Filter final : QObject {
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
      return false;
    }
  };
  widget->installEventFilter(new Filter(widget));
}

}  // namespace bench_desktop
