#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/drill_format.h"
#include "import/excellon_reader.h"
#include "import/excellon_survey.h"
#include "import/import_error.h"
#include "import/pad_shapes.h"

namespace mirtak {

// One way to read a drill file that does not state its format, and the share of its holes that
// it puts on the copper's pads.
struct WeighedReading {
    DrillFormat format;
    std::string name;    // "дюйм 2.4 TZ"
    double on_pads = 0;  // 0 to 1
};

// A drill file whose format neither the file nor the copper settles: no reading puts 90 % of its
// holes on pads, or two come close. The readings weighed, the best first.
class DrillFormatUnproven : public ImportError {
  public:
    DrillFormatUnproven(const std::string& message, std::filesystem::path file,
                        std::vector<WeighedReading> readings)
        : ImportError(message), file_(std::move(file)), readings_(std::move(readings)) {}
    const std::filesystem::path& file() const { return file_; }
    const std::vector<WeighedReading>& readings() const { return readings_; }

  private:
    std::filesystem::path file_;
    std::vector<WeighedReading> readings_;
};

// A share as the messages give it, in whole percent cut down: "62 %".
std::string percent_text(double share);

struct ChosenReading {
    DrillReading reading;
    // One line for the report on how the format was found; empty when the file states it.
    std::string note;
};

// How drill file `file` (surveyed as `survey`) is read: as the drill run reads it when it is in
// the jobs' dialect and `user` says nothing; as far as it states its format, as it states it;
// what it leaves unsaid as `user` says; else, with the pads of the board's layers to go by
// (`board_pads`, asked for only then), in the reading that puts the most holes on them, in the
// files' own coordinates, when that one stands out; else, with no pads, in the reading its header
// implies, said to be unproven. Throws DrillFormatUnproven, and ImportError for a line that does
// not read.
ChosenReading choose_drill_reading(const std::filesystem::path& file, const ExcellonSurvey& survey,
                                   const std::function<const PadShapes&()>& board_pads,
                                   const std::optional<DrillFormat>& user, double tolerance);

}  // namespace mirtak
