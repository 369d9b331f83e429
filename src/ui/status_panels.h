#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace mirtak {

// The main window's status bar: panels of fixed widths side by side. The owner-drawn panels ask
// for their text and colour when they are painted; the others show their own text.
class StatusPanels : public QWidget {
  public:
    explicit StatusPanels(QWidget* parent = nullptr);

    struct Painted {
        std::string text;
        QColor colour;
    };
    void set_panels(std::vector<int> widths, int owner_drawn);
    void set_painter(std::function<Painted(int panel)> paint) { paint_ = std::move(paint); }
    void set_text(int panel, const std::string& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<int> widths_;
    std::vector<std::string> texts_;
    int owner_drawn_ = 0;
    std::function<Painted(int)> paint_;
};

}  // namespace mirtak
