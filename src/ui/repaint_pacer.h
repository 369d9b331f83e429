#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QWidget;

namespace mirtak {

// Keeps a widget that changes many times a second to a few repaints a second. During a job the
// gauge moves every percent, which on a short run is fifty times a second, and each repaint holds
// the interface thread for half a millisecond: a release of B_stop that comes in meanwhile waits
// for it. The widget takes every change at once (its value reads back as set); only its repaint
// waits, until `interval` has passed since its last one.
class RepaintPacer : public QObject {
  public:
    RepaintPacer(QWidget& widget, std::chrono::milliseconds interval);

    // Runs `change` on the widget with its updates off, then repaints it now when its last repaint
    // is older than the interval, else once the interval is up.
    void change(const std::function<void()>& change);

  private:
    void repaint_now();

    QWidget& widget_;
    std::chrono::milliseconds interval_;
    QElapsedTimer since_repaint_;
    QTimer later_;
};

}  // namespace mirtak
