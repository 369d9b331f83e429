#pragma once

#include <QObject>
#include <atomic>

class QAbstractButton;

namespace mirtak {

// B_stop's click handler sets stop_flag before anything else; but a push button repaints itself,
// raised again, before it tells of its click, and on a busy display that one repaint takes longer
// than several steps at the highest step rate. So the release that makes the click sets the flag
// as it comes in, ahead of the repaint; the click and its handler follow as always. A release away
// from the button, which is no click, sets nothing.
class StopOnRelease : public QObject {
  public:
    StopOnRelease(QAbstractButton& button, std::atomic<bool>& stop_flag);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractButton& button_;
    std::atomic<bool>& stop_flag_;
};

}  // namespace mirtak
