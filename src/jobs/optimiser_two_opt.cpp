#include "jobs/optimiser_two_opt.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <utility>

#include "jobs/optimiser_neighbours.h"

namespace mirtak {

namespace {

constexpr std::uint32_t NEIGHBOURS = 8;
constexpr std::size_t MAX_SPAN = 25000;
constexpr std::size_t WORK_PER_SEGMENT = 3000;
// Gains below this are rounding, not travel: a move must beat it to be made.
constexpr double MIN_GAIN = 1e-7;

// The drawing as a ring of pieces, so that a run and the rest of the ring are the same move and
// the shorter of the two is the one reversed. Piece 0 closes the ring: its end is the origin,
// where the pen starts, and its start is "anywhere", no distance from every point, where the pen
// stops. Piece g + 1 is segment g. Point 2p is the start of piece p as the file has it and 2p + 1
// its end; a turned piece starts at its file end.
class Ring {
  public:
    static constexpr std::uint32_t ANYWHERE = 0;

    explicit Ring(const std::vector<Segment>& segments)
        : ends_(2 * (segments.size() + 1)),
          order_(segments.size() + 1),
          place_(segments.size() + 1),
          turned_(segments.size() + 1, 0) {
        for (std::size_t g = 0; g < segments.size(); ++g) {
            ends_[2 * g + 2] = {segments[g].start_x, segments[g].start_y};
            ends_[2 * g + 3] = {segments[g].end_x, segments[g].end_y};
        }
        std::iota(order_.begin(), order_.end(), 0U);
        std::iota(place_.begin(), place_.end(), 0U);
    }

    // The end points, "anywhere" among them at the origin: it is told apart by its number.
    const std::vector<Point>& ends() const { return ends_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(order_.size()); }
    std::uint32_t next(std::uint32_t place) const { return place + 1 == size() ? 0 : place + 1; }
    std::uint32_t previous(std::uint32_t place) const {
        return place == 0 ? size() - 1 : place - 1;
    }
    std::uint32_t place(std::uint32_t piece) const { return place_[piece]; }
    std::uint32_t at(std::uint32_t place) const { return order_[place]; }

    // Whether this point is where its piece ends now (else where it starts).
    bool is_end(std::uint32_t end) const { return (end & 1U) != turned_[end / 2]; }
    std::uint32_t start(std::uint32_t place) const {
        const std::uint32_t p = order_[place];
        return 2 * p + turned_[p];
    }
    std::uint32_t finish(std::uint32_t place) const {
        const std::uint32_t p = order_[place];
        return 2 * p + 1 - turned_[p];
    }

    double distance(std::uint32_t a, std::uint32_t b) const {
        if (a == ANYWHERE || b == ANYWHERE) {
            return 0;
        }
        return length(ends_[b].x - ends_[a].x, ends_[b].y - ends_[a].y);
    }

    // The places from `first` on, forwards round the ring, up to `last`.
    std::uint32_t span(std::uint32_t first, std::uint32_t last) const {
        return (last + size() - first) % size() + 1;
    }

    // Reverses the run from `first` to `last`, or the rest of the ring where that is shorter;
    // returns how many pieces it moved.
    std::uint32_t reverse(std::uint32_t first, std::uint32_t last) {
        std::uint32_t count = span(first, last);
        if (2 * count > size()) {
            const std::uint32_t after = next(last);
            last = previous(first);
            first = after;
            count = size() - count;
        }
        for (std::uint32_t a = first, b = last, k = 0; 2 * k + 1 < count;
             a = next(a), b = previous(b), ++k) {
            std::swap(order_[a], order_[b]);
        }
        for (std::uint32_t a = first, k = 0; k < count; a = next(a), ++k) {
            place_[order_[a]] = a;
            turned_[order_[a]] ^= 1U;
        }
        return count;
    }

    // The pen's path: from the origin round the ring to "anywhere", forwards or backwards as
    // piece 0 stands.
    template <typename OnSegment>
    void for_each_on_path(OnSegment&& on_segment) const {
        const bool backwards = turned_[0] != 0;
        std::uint32_t place = place_[0];
        for (std::uint32_t k = 1; k < size(); ++k) {
            place = backwards ? previous(place) : next(place);
            const std::uint32_t s = backwards ? finish(place) : start(place);
            const std::uint32_t e = backwards ? start(place) : finish(place);
            on_segment(ends_[s], ends_[e]);
        }
    }

  private:
    std::vector<Point> ends_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> place_;
    std::vector<std::uint8_t> turned_;
};

double travel(const Ring& ring) {
    double total = 0;
    Point pen{0, 0};
    ring.for_each_on_path([&](Point s, Point e) {
        total += length(s.x - pen.x, s.y - pen.y);
        pen = e;
    });
    return total;
}

double travel(const std::vector<Segment>& segments) {
    double total = 0;
    Point pen{0, 0};
    for (const Segment& s : segments) {
        total += length(s.start_x - pen.x, s.start_y - pen.y);
        pen = {s.end_x, s.end_y};
    }
    return total;
}

class Improvement {
  public:
    explicit Improvement(Ring& ring)
        : ring_(ring),
          neighbours_(ring.ends(), NEIGHBOURS),
          queued_(ring.size(), 1),
          budget_(WORK_PER_SEGMENT * std::size_t{ring.size()}) {
        for (std::uint32_t place = 0; place < ring.size(); ++place) {
            queue_.push_back(ring.at(place));
        }
    }

    void run() {
        while (!queue_.empty() && work_ <= budget_) {
            const std::uint32_t piece = queue_.front();
            queue_.pop_front();
            queued_[piece] = 0;
            if (improve_at(2 * piece) || improve_at(2 * piece + 1)) {
                enqueue(piece);
            }
        }
    }

  private:
    void enqueue(std::uint32_t piece) {
        if (!queued_[piece]) {
            queued_[piece] = 1;
            queue_.push_back(piece);
        }
    }

    // A move that joins this point to a neighbour of the same kind (an end to an end, a start to
    // a start), made where it shortens the travel. The travel it replaces at the point is the
    // move leaving an end, or the move arriving at a start; a neighbour no nearer than that
    // cannot pay for the join from this point's side, and the other side looks from its own.
    // "Anywhere" is every point's nearest neighbour: joined to it, a point ends the path.
    bool improve_at(std::uint32_t u) {
        const bool end = ring_.is_end(u);
        const std::uint32_t x = ring_.place(u / 2);
        const double replaced = end ? ring_.distance(u, ring_.start(ring_.next(x)))
                                    : ring_.distance(ring_.finish(ring_.previous(x)), u);
        if (replaced == 0) {
            return false;
        }
        if (u / 2 != 0 && ring_.is_end(Ring::ANYWHERE) == end && try_join(u, Ring::ANYWHERE)) {
            return true;
        }
        for (const std::uint32_t* v = neighbours_.begin(u); v != neighbours_.end(u); ++v) {
            if (ring_.distance(u, *v) >= replaced) {
                break;
            }
            if (*v != Ring::ANYWHERE && ring_.is_end(*v) == end && try_join(u, *v)) {
                return true;
            }
        }
        return false;
    }

    // Ends joined: the run after the one up to the other; starts joined: the run from the one up
    // to the piece before the other.
    bool try_join(std::uint32_t u, std::uint32_t v) {
        const std::uint32_t x = ring_.place(u / 2), y = ring_.place(v / 2);
        const bool end = ring_.is_end(u);
        const std::uint32_t first = end ? ring_.next(x) : x;
        const std::uint32_t last = end ? y : ring_.previous(y);
        const std::uint32_t count = ring_.span(first, last);
        if (std::min<std::size_t>(count, ring_.size() - count) > MAX_SPAN) {
            return false;
        }
        const std::uint32_t before = ring_.finish(ring_.previous(first));
        const std::uint32_t after = ring_.start(ring_.next(last));
        const double change =
            ring_.distance(before, ring_.finish(last)) + ring_.distance(ring_.start(first), after) -
            ring_.distance(before, ring_.start(first)) - ring_.distance(ring_.finish(last), after);
        if (change > -MIN_GAIN) {
            return false;
        }
        const std::uint32_t outside_before = ring_.at(ring_.previous(first));
        const std::uint32_t outside_after = ring_.at(ring_.next(last));
        const std::uint32_t inside_first = ring_.at(first), inside_last = ring_.at(last);
        work_ += ring_.reverse(first, last);
        for (const std::uint32_t p : {outside_before, outside_after, inside_first, inside_last}) {
            enqueue(p);
        }
        return true;
    }

    Ring& ring_;
    NeighbourLists neighbours_;
    std::deque<std::uint32_t> queue_;
    std::vector<std::uint8_t> queued_;
    std::size_t budget_;
    std::size_t work_ = 0;
};

}  // namespace

void improve_by_two_opt(std::vector<Segment>& segments) {
    if (segments.empty()) {
        return;
    }
    Ring ring(segments);
    Improvement(ring).run();
    // Each move made was shorter by more than rounding; the sums are compared all the same, so
    // the drawing only ever comes back shorter.
    if (travel(ring) < travel(segments)) {
        std::size_t k = 0;
        ring.for_each_on_path([&](Point s, Point e) { segments[k++] = {s.x, s.y, e.x, e.y}; });
    }
}

}  // namespace mirtak
