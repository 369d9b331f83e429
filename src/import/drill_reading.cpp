/*
 * Settles how a drill file's coordinates are to be read when its header leaves something open.
 * choose_drill_reading returns early for what the survey or the header settles, and only then asks
 * for the pads; with no word from the user it runs the file through weigh once for each open
 * reading, drops readings that place the holes alike, and sorts the rest by their share of holes
 * on pads. The best one wins only when its share is high enough and the next is clearly lower;
 * otherwise an exception carries the whole sorted list to the caller.
 */
#include "import/drill_reading.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "common/platform_error.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// The share of holes on pads that proves a reading, and how near a second one may come.
constexpr double kProven = 0.9;
constexpr double kClose = 0.05;
// Readings named when none is proven.
constexpr std::size_t kNamed = 4;

// The holes of one reading counted against the pads, with a print of where they all fall, so
// that two readings that place every hole alike count as one.
class PadCount : public HoleSink {
  public:
    explicit PadCount(const PadShapes& pads) : pads_(pads) {}
    void hole(Point at, double) override {
        ++holes;
        on_pads += pads_.contains(at) ? 1 : 0;
        // A hash in the style of FNV-1a that takes 64 bits at a step. It depends on the order of
        // the holes, which suits readings that go through the same file from start to end.
        print = (print ^ micrometres(at.x)) * 1099511628211ULL;
        print = (print ^ micrometres(at.y)) * 1099511628211ULL;
    }
    double share() const { return holes == 0 ? 0 : static_cast<double>(on_pads) / holes; }
    bool same_as(const PadCount& o) const {
        return holes == o.holes && on_pads == o.on_pads && print == o.print;
    }

    std::uint64_t holes = 0;
    std::uint64_t on_pads = 0;
    std::uint64_t print = 14695981039346656037ULL;

  private:
    static std::uint64_t micrometres(double mm) {
        // Rounding to whole micrometres hides floating-point noise between readings, and adding
        // 0.0 turns -0.0 into 0.0, whose bits would otherwise differ for the same place.
        return std::bit_cast<std::uint64_t>(std::nearbyint(mm * 1000) + 0.0);
    }
    const PadShapes& pads_;
};

PadCount weigh(const fs::path& file, const DrillFormat& format, const PadShapes& pads,
               double tolerance) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw FileError(file_error_text("Не удаётся открыть файл", file, errno));
    }
    PadCount count(pads);
    Dropped dropped;
    read_excellon(in, tolerance, DrillReading{false, format}, count, dropped);
    // A read error would leave a partial count, so it is checked before the count is handed back.
    if (in.bad()) {
        throw FileError(file_error_text("Ошибка чтения файла", file, errno));
    }
    return count;
}

// The count that names the format besides the one that places the point, made large enough for
// the longest number of the file.
DrillFormat fitted(DrillFormat f, const ExcellonSurvey& s) {
    // A stated count is left as it is, and an unstated one only grows. With leading zeros kept, 3
    // integer digits, 3 decimals and a longest number of 7, the decimals become max(3, 7 - 3) = 4.
    if (f.leading_zeros && !s.stated.decimals) {
        f.decimals = std::max(f.decimals, s.longest - f.integer_digits);
    } else if (!f.leading_zeros && !s.stated.integer_digits) {
        f.integer_digits = std::max(f.integer_digits, s.longest - f.decimals);
    }
    return f;
}

DrillFormat usual(bool inch) {
    DrillFormat f;
    f.inch = inch;
    f.integer_digits = inch ? 2 : 3;
    f.decimals = inch ? 4 : 3;
    return f;
}

// What the header implies where it says nothing: inch (the drill machines' own default) in 2.4,
// millimetres in 3.3, the leading zeros kept when the numbers show them.
DrillFormat implied(const ExcellonSurvey& s) {
    DrillFormat f = usual(s.stated.inch.value_or(true));
    f.leading_zeros = s.leading_zero;
    return fitted(completed(s.stated, f), s);
}

// Every reading the file leaves open, the implied one first: the units, which zeros are kept,
// and the count of digits that places the point with them.
std::vector<DrillFormat> open_readings(const ExcellonSurvey& s) {
    const DrillFormat first = implied(s);
    const std::vector<bool> units = s.stated.inch ? std::vector<bool>{*s.stated.inch}
                                                  : std::vector<bool>{first.inch, !first.inch};
    const std::vector<bool> zeros =
        s.stated.leading_zeros ? std::vector<bool>{*s.stated.leading_zeros}
                               : std::vector<bool>{first.leading_zeros, !first.leading_zeros};
    std::vector<DrillFormat> readings;
    for (const bool inch : units) {
        // Without whole numbers the digit counts and zeros place nothing, so the units alone tell
        // the readings apart.
        if (!s.whole_numbers) {
            readings.push_back(completed(s.stated, usual(inch)));
            continue;
        }
        for (const bool leading : zeros) {
            const std::optional<int>& stated =
                leading ? s.stated.integer_digits : s.stated.decimals;
            // The usual count stands first in each list, which keeps the implied reading at the
            // front. With nothing stated this makes 2 + 3 readings in inches and 3 + 3 in
            // millimetres, 11 in all.
            const std::vector<int> counts =
                stated    ? std::vector<int>{*stated}
                : leading ? (inch ? std::vector<int>{2, 3} : std::vector<int>{3, 4, 2})
                          : (inch ? std::vector<int>{4, 3, 5} : std::vector<int>{3, 2, 4});
            for (const int n : counts) {
                DrillFormat f = completed(s.stated, usual(inch));
                f.leading_zeros = leading;
                (leading ? f.integer_digits : f.decimals) = n;
                readings.push_back(fitted(f, s));
            }
        }
    }
    return readings;
}

std::string name_of(const DrillFormat& f, const ExcellonSurvey& s) {
    if (!s.whole_numbers) {
        return f.inch ? "дюйм" : "мм";
    }
    return drill_format_name(f, s.shortest != s.longest);
}

std::string listed(const std::vector<WeighedReading>& readings, std::size_t n) {
    std::string text;
    for (std::size_t k = 0; k < std::min(n, readings.size()); ++k) {
        text += (k == 0 ? "" : ", ") + readings[k].name + " — " + percent_text(readings[k].on_pads);
    }
    return text;
}

}  // namespace

std::string percent_text(double share) {
    // The 1e-9 makes up for products just below a whole number: 0.29 * 100 comes out as
    // 28.999999999999996 and would be shown as 28. Cutting down keeps a share of 0.899 from
    // reading as 90 % in a message that says 90 % was missed.
    return std::to_string(static_cast<int>(std::floor(share * 100 + 1e-9))) + " %";
}

ChosenReading choose_drill_reading(const fs::path& file, const ExcellonSurvey& survey,
                                   const std::function<const PadShapes&()>& board_pads,
                                   const std::optional<DrillFormat>& user, double tolerance) {
    const DrillStatement& stated = survey.stated;
    if (survey.job_dialect && !user) {
        return {{true, {}}, ""};
    }
    // Units alone are enough when the file has no whole numbers, since nothing then depends on
    // digits or zeros.
    if (stated.says_all() || (stated.says_units() && !survey.whole_numbers)) {
        return {{false, implied(survey)}, ""};
    }
    const PadShapes& pads = board_pads();
    // The user's format only fills what the file leaves unsaid, and the pads only add a percentage
    // to the note: a low share does not refuse it.
    if (user) {
        const DrillFormat f = completed(stated, *user);
        std::string note = "формат сверловки задан: принят " + name_of(f, survey);
        if (!pads.empty()) {
            const PadCount count = weigh(file, f, pads, tolerance);
            if (count.holes > 0) {
                note += ", " + percent_text(count.share()) + " отверстий на площадках";
            }
        }
        return {{false, f}, note};
    }
    const DrillFormat first = implied(survey);
    if (pads.empty()) {
        return {{false, first},
                "формат сверловки не указан: принят " + name_of(first, survey) +
                    ", не проверен: нет площадок меди"};
    }
    std::vector<WeighedReading> weighed;
    std::vector<PadCount> counts;
    for (const DrillFormat& f : open_readings(survey)) {
        PadCount count = weigh(file, f, pads, tolerance);
        // Without this, two formats that put every hole in the same place would tie and be refused
        // below as too close.
        const bool seen = std::any_of(counts.begin(), counts.end(),
                                      [&](const PadCount& c) { return c.same_as(count); });
        if (!seen) {
            weighed.push_back({f, name_of(f, survey), count.share()});
            counts.push_back(count);
        }
    }
    if (counts.front().holes == 0) {
        return {{false, first}, ""};
    }
    // Equal shares keep the order of open_readings, the implied one ahead. Only weighed is sorted,
    // so from here on counts no longer matches it by index.
    std::stable_sort(
        weighed.begin(), weighed.end(),
        [](const WeighedReading& a, const WeighedReading& b) { return a.on_pads > b.on_pads; });
    const WeighedReading& best = weighed.front();
    const std::string name = file.filename().string() + ": формат сверловки не указан";
    if (best.on_pads < kProven) {
        throw DrillFormatUnproven(name + ", и ни одно прочтение не ставит на площадки " +
                                      percent_text(kProven) +
                                      " отверстий: " + listed(weighed, kNamed) +
                                      "; укажите формат (mirtak-import --drill-format)",
                                  file, weighed);
    }
    // The sort makes the runner-up the only one to compare. With a best share of 0.97, a second of
    // 0.93 is refused and one of 0.90 is not.
    if (weighed.size() > 1 && weighed[1].on_pads >= best.on_pads - kClose) {
        throw DrillFormatUnproven(
            name + ", и два прочтения почти равны: " + listed(weighed, 2) +
                " отверстий на площадках; укажите формат (mirtak-import --drill-format)",
            file, weighed);
    }
    return {{false, best.format},
            "формат сверловки не указан: принят " + best.name + ", " + percent_text(best.on_pads) +
                " отверстий на площадках"};
}

}  // namespace mirtak
