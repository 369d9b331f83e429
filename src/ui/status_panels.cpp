/*
 * Paints a row of text panels, taking each text either from texts_ or, for the first owner_drawn_
 * panels, from the paint_ callback at the moment of painting. set_panels() must come before
 * set_text(), since it sizes the text list and empties it.
 */
#include "ui/status_panels.h"

#include <QPainter>

namespace mirtak {

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {}

void StatusPanels::set_panels(std::vector<int> widths, int owner_drawn) {
    widths_ = std::move(widths);
    texts_.assign(widths_.size(), std::string());
    owner_drawn_ = owner_drawn;
    update();
}

void StatusPanels::set_text(int panel, const std::string& text) {
    // A panel number outside the list throws std::out_of_range.
    texts_.at(static_cast<std::size_t>(panel)) = text;
    update();
}

void StatusPanels::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QFont painted_font = font();
    painted_font.setBold(true);
    painted_font.setPointSize(10);
    int x = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        // The last panel reaches to the right edge, as a status bar's last panel does.
        const int w = i + 1 == widths_.size() ? width() - x : widths_[i];
        // Widths 100, 50 and 30 in a bar 400 wide put the last panel at x = 150 with w = 250; two
        // pixels of w stay free as the gap.
        const QRect panel(x, 0, w - 2, height());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(panel.adjusted(0, 1, -1, -1));
        const int index = static_cast<int>(i);
        const QRect text_area = panel.adjusted(2, 0, 0, 0);
        // Without a painter an owner-drawn panel falls back to its stored text.
        if (index < owner_drawn_ && paint_) {
            const Painted p = paint_(index);
            painter.setFont(painted_font);
            painter.setPen(p.colour);
            painter.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(p.text));
        } else {
            painter.setFont(font());
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(texts_[i]));
        }
        x += widths_[i];
    }
}

}  // namespace mirtak
