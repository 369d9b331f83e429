/*
 * Sorts boxes into a uniform grid once, at construction, and then finds those touching a given box
 * by looking only at the cells it covers and at the large boxes. The constructor sizes the cells,
 * counts the entries of each, turns the counts into offsets and fills one shared array. Queries
 * use the same column and row arithmetic as the filling, so both agree on where a box lies. The
 * boxes are held by reference and must outlive the index unchanged.
 */
#include "import/clear_index.h"

#include <algorithm>
#include <cmath>

namespace mirtak {
namespace {

// A box over more cells than this goes on the list of large boxes.
constexpr long kLargeCells = 64;

bool meet(const Bounds& a, const Bounds& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

}  // namespace

ClearIndex::ClearIndex(const std::vector<Bounds>& boxes) : boxes_(boxes) {
    for (const Bounds& b : boxes) {
        extent_.add_box(b);
    }
    if (extent_.empty()) {
        return;
    }
    const double w = extent_.max_x - extent_.min_x;
    const double h = extent_.max_y - extent_.min_y;
    const double n = static_cast<double>(boxes.size());
    // 100 boxes over 200 by 50 mm get cells of 10 mm, the root of 10000 / 100, in 21 columns and 6
    // rows. The second term serves boxes in one line, whose extent has no area; the third keeps
    // the divisor above 0.
    cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, 1e-6});
    // At most about three cells a box, whatever the extent.
    const auto cells_across = [&](double length) {
        const double cells = length / cell_;
        return std::isfinite(cells) ? static_cast<long>(std::min(cells, n)) + 1 : 1L;
    };
    columns_ = cells_across(w);
    rows_ = cells_across(h);

    const auto cells_of = [&](const Bounds& b, auto&& each) {
        for (long r = row(b.min_y); r <= row(b.max_y); ++r) {
            for (long c = column(b.min_x); c <= column(b.max_x); ++c) {
                each(static_cast<std::size_t>(r * columns_ + c));
            }
        }
    };
    const auto large = [&](const Bounds& b) {
        return (column(b.max_x) - column(b.min_x) + 1) * (row(b.max_y) - row(b.min_y) + 1) >
               kLargeCells;
    };
    cell_start_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    for (const Bounds& b : boxes) {
        if (!b.empty() && !large(b)) {
            // Counted one slot up, so that the running sum leaves each cell's start in its own
            // slot: counts 2, 0, 3 become 0, 2, 2, 5.
            cells_of(b, [&](std::size_t cell) { ++cell_start_[cell + 1]; });
        }
    }
    for (std::size_t k = 1; k < cell_start_.size(); ++k) {
        cell_start_[k] += cell_start_[k - 1];
    }
    entries_.resize(cell_start_.back());
    std::vector<std::size_t> filled(cell_start_.begin(), cell_start_.end() - 1);
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
        const Bounds& b = boxes[i];
        if (b.empty()) {
            continue;
        }
        if (large(b)) {
            large_.push_back(i);
        } else {
            cells_of(b, [&](std::size_t cell) { entries_[filled[cell]++] = i; });
        }
    }
}

namespace {

// Clamped to the grid, so a box reaching past the extent is looked up in the edge cells.
long cell_number(double offset, double cell, long cells) {
    const double k = std::floor(offset / cell);
    return k >= 0 ? static_cast<long>(std::min(k, static_cast<double>(cells - 1))) : 0;
}

}  // namespace

long ClearIndex::column(double x) const {
    return cell_number(x - extent_.min_x, cell_, columns_);
}

long ClearIndex::row(double y) const {
    return cell_number(y - extent_.min_y, cell_, rows_);
}

void ClearIndex::meeting(const Bounds& box, std::uint32_t first,
                         std::vector<std::uint32_t>& found) const {
    found.clear();
    if (extent_.empty() || box.empty() || !meet(box, extent_)) {
        return;
    }
    const long c0 = column(box.min_x);
    const long r0 = row(box.min_y);
    for (long r = r0; r <= row(box.max_y); ++r) {
        for (long c = c0; c <= column(box.max_x); ++c) {
            const std::size_t cell = static_cast<std::size_t>(r * columns_ + c);
            for (std::size_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
                const std::uint32_t i = entries_[k];
                const Bounds& b = boxes_[i];
                // A box in several cells is taken in the first cell it shares with `box`.
                if (i >= first && meet(b, box) && c == std::max(c0, column(b.min_x)) &&
                    r == std::max(r0, row(b.min_y))) {
                    // A box over columns 2 to 5 and a query over 4 to 9 share columns 4 and 5; it
                    // is taken in 4 only.
                    found.push_back(i);
                }
            }
        }
    }
    for (const std::uint32_t i : large_) {
        if (i >= first && meet(boxes_[i], box)) {
            found.push_back(i);
        }
    }
    // The grid yields boxes cell by cell and the large ones last, while callers rely on increasing
    // numbers.
    std::sort(found.begin(), found.end());
}

}  // namespace mirtak
