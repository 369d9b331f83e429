#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>

#include "job_readers/line_reader.h"
#include "job_readers/read_status.h"

namespace mirtak {

enum class DxfEntityKind : std::uint8_t { line, circle, arc, point };

// The group codes the system reads, one value slot each. A circle's or arc's centre shares the
// slots of a line's start point (codes 10 and 20).
enum class DxfCode : std::uint8_t {
    x1,           // 10
    y1,           // 20
    z1,           // 30
    x2,           // 11
    y2,           // 21
    z2,           // 31
    radius,       // 40
    start_angle,  // 50
    end_angle,    // 51
};
constexpr std::size_t kDxfCodeCount = 9;

using DxfCodeSet = std::uint16_t;
constexpr DxfCodeSet dxf_code_bit(DxfCode code) {
    return static_cast<DxfCodeSet>(1U << static_cast<unsigned>(code));
}

// One entity as it ended, its slots converted. Only the values of the codes the consumer reads
// for this kind are set; the others are 0. For a CIRCLE or ARC, (x1, y1) is the centre.
struct DxfEntity {
    DxfEntityKind kind = DxfEntityKind::line;
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    double radius = 0, start_angle = 0, end_angle = 0;
    // The line of the entity's name in the file, counted from 1.
    std::size_t line = 0;
};

// What one consumer reads: for each entity kind the codes it wants (an empty set: the kind is
// not handled, its name starts nothing), whether the long spelling "  10" is accepted beside
// " 10", and whether both angle slots are set to "0" before each CIRCLE or ARC.
struct DxfReadOptions {
    std::array<DxfCodeSet, 4> codes{};
    bool long_spelling = true;
    bool reset_angles = false;

    DxfCodeSet codes_of(DxfEntityKind kind) const { return codes[static_cast<std::size_t>(kind)]; }
};

// The option sets of the consumers that stream the file.
DxfReadOptions dxf_preview_options();   // LINE, CIRCLE, ARC with angles reset to "0"
DxfReadOptions dxf_extents_options();   // the preview's: it measures what the preview draws
DxfReadOptions dxf_plotting_options();  // LINE, CIRCLE, ARC angles for ARC only
DxfReadOptions dxf_relief_options();    // LINE with Z (the 3D job)
DxfReadOptions dxf_drilling_options();  // POINT, short spelling only

// Called once per entity, right after the entity has ended and its values were converted.
using DxfEntityHandler = std::function<void(const DxfEntity&)>;

// One pass over the lines, asking `stop` (when given) before each top-level line: every line equal
// to a handled entity name starts that entity; the line after the name is only tested for the
// entity end "  0"; a wanted code line makes the next line its slot's value (consumed, never tested
// itself); the entity ends at "  0" or at the end of the input. Slots live for the whole pass, so
// an entity that lacks a code reuses the last text stored for it (and a slot never filled fails the
// conversion). Throws ConversionError from the handler's entity on, FileError on a read error.
ReadStatus read_dxf(LineReader& lines, const DxfReadOptions& options,
                    const DxfEntityHandler& on_entity, const StopRequest& stop = {});
ReadStatus read_dxf(std::istream& in, const DxfReadOptions& options,
                    const DxfEntityHandler& on_entity, const StopRequest& stop = {});
// Returns ReadStatus::missing_file, reading nothing, when there is no such file.
ReadStatus read_dxf_file(const std::filesystem::path& path, const DxfReadOptions& options,
                         const DxfEntityHandler& on_entity, const StopRequest& stop = {});

}  // namespace mirtak
