/*
 * Streams a DXF text once and hands the entities the options ask for to a callback, with their
 * values as numbers. The top-level loop and the entity loop pull from the same LineReader, so the
 * lines an entity consumes are not seen again at the top level. Value texts gather in slots that
 * outlive the entity and are converted only after it has ended. The same code set decides which
 * lines are stored and which slots are converted.
 */
#include "job_readers/dxf_reader.h"

#include <string>
#include <string_view>

#include "job_readers/dxf_number.h"

namespace mirtak {

namespace {

constexpr DxfCodeSet kLineXY = dxf_code_bit(DxfCode::x1) | dxf_code_bit(DxfCode::y1) |
                               dxf_code_bit(DxfCode::x2) | dxf_code_bit(DxfCode::y2);
// Kept apart from X and Y because a code that is asked for is also converted: with Z in the set, a
// drawing whose lines give no Z would fail on the empty slot.
constexpr DxfCodeSet kLineZ = dxf_code_bit(DxfCode::z1) | dxf_code_bit(DxfCode::z2);
constexpr DxfCodeSet kCentreRadius =
    dxf_code_bit(DxfCode::x1) | dxf_code_bit(DxfCode::y1) | dxf_code_bit(DxfCode::radius);
constexpr DxfCodeSet kAngles =
    dxf_code_bit(DxfCode::start_angle) | dxf_code_bit(DxfCode::end_angle);
constexpr DxfCodeSet kPoint = dxf_code_bit(DxfCode::x1) | dxf_code_bit(DxfCode::y1);

// Compared with the whole line, so "0" or " 0" does not end an entity.
constexpr std::string_view kEntityEnd = "  0";

DxfReadOptions make_options(DxfCodeSet line, DxfCodeSet circle, DxfCodeSet arc, DxfCodeSet point,
                            bool long_spelling, bool reset_angles) {
    DxfReadOptions options;
    // The sets stand in the order of DxfEntityKind, whose value codes_of uses as the index.
    options.codes = {line, circle, arc, point};
    options.long_spelling = long_spelling;
    options.reset_angles = reset_angles;
    return options;
}

// The entity a top-level line starts, compared whole and case-sensitively; only handled kinds.
bool entity_of(std::string_view line, const DxfReadOptions& options, DxfEntityKind& kind) {
    if (line == "LINE") {
        kind = DxfEntityKind::line;
    } else if (line == "CIRCLE") {
        kind = DxfEntityKind::circle;
    } else if (line == "ARC") {
        kind = DxfEntityKind::arc;
    } else if (line == "POINT") {
        kind = DxfEntityKind::point;
    } else {
        return false;
    }
    // A known name with an empty set starts nothing, as POINT under the preview options; the lines
    // after it are then tested as names themselves.
    return options.codes_of(kind) != 0;
}

// The code a line spells: " 10" always, "  10" when the long spelling is accepted.
bool code_of(std::string_view line, bool long_spelling, DxfCode& code) {
    // Cuts "  10" down to " 10", so one test below serves both spellings. A four-character line
    // that is not cut fails the length test.
    if (line.size() == 4 && long_spelling && line[0] == ' ') {
        line.remove_prefix(1);
    }
    if (line.size() != 3 || line[0] != ' ') {
        return false;
    }
    const char tens = line[1];
    const char units = line[2];
    // The last digit picks the group: 0 for the first point, radius and start angle, 1 for the
    // second point and end angle. There is no code 41, so " 41" is refused although " 40" is the
    // radius.
    if (units == '0') {
        switch (tens) {
            case '1':
                code = DxfCode::x1;
                return true;
            case '2':
                code = DxfCode::y1;
                return true;
            case '3':
                code = DxfCode::z1;
                return true;
            case '4':
                code = DxfCode::radius;
                return true;
            case '5':
                code = DxfCode::start_angle;
                return true;
            default:
                return false;
        }
    }
    if (units == '1') {
        switch (tens) {
            case '1':
                code = DxfCode::x2;
                return true;
            case '2':
                code = DxfCode::y2;
                return true;
            case '3':
                code = DxfCode::z2;
                return true;
            case '5':
                code = DxfCode::end_angle;
                return true;
            default:
                return false;
        }
    }
    return false;
}

using Slots = std::array<std::string, kDxfCodeCount>;

// Stores the texts of the wanted codes until the entity ends. The end line is consumed too, so the
// top level goes on with the line after it, which may be the next entity's name.
void read_entity(LineReader& lines, DxfCodeSet wanted, bool long_spelling, Slots& slots) {
    std::string_view line;
    // The line after the name is the handle or layer code: tested for the end only.
    if (!lines.next(line) || line == kEntityEnd) {
        return;
    }
    while (lines.next(line)) {
        if (line == kEntityEnd) {
            return;
        }
        DxfCode code;
        // Only a wanted code takes the line after it as a value. After another code the next line
        // goes through this loop like any other.
        if (code_of(line, long_spelling, code) && (wanted & dxf_code_bit(code)) != 0) {
            // When the input stops right after a code, the slot keeps its earlier text, and the
            // entity is still converted with it.
            if (!lines.next(line)) {
                return;
            }
            // A code repeated within one entity overwrites its slot, so the last value counts.
            slots[static_cast<std::size_t>(code)].assign(line);
        }
    }
}

// Converts only the slots in `used`. The others may be empty or hold text from an earlier entity,
// and reading them could fail an entity that does not need them: a LINE must not depend on the
// radius slot.
DxfEntity convert(DxfEntityKind kind, DxfCodeSet used, const Slots& slots) {
    DxfEntity entity;
    entity.kind = kind;
    // Listed in the order of DxfCode, since one index serves the slot, the bit and the member.
    double* const values[kDxfCodeCount] = {&entity.x1,     &entity.y1,          &entity.z1,
                                           &entity.x2,     &entity.y2,          &entity.z2,
                                           &entity.radius, &entity.start_angle, &entity.end_angle};
    for (std::size_t i = 0; i < kDxfCodeCount; ++i) {
        if ((used & dxf_code_bit(static_cast<DxfCode>(i))) != 0) {
            *values[i] = dxf_number(slots[i]);
        }
    }
    return entity;
}

}  // namespace

DxfReadOptions dxf_preview_options() {
    // Circles ask for the angles too. With the reset, a CIRCLE that gives none converts to 0 and 0
    // instead of failing on an empty slot or taking the angles of the ARC before it.
    return make_options(kLineXY, kCentreRadius | kAngles, kCentreRadius | kAngles, 0, true, true);
}

DxfReadOptions dxf_extents_options() {
    return dxf_preview_options();
}

DxfReadOptions dxf_plotting_options() {
    // A circle neither stores nor converts angles here, so no reset is needed for it. An ARC
    // without an angle takes the one last stored by an earlier ARC.
    return make_options(kLineXY, kCentreRadius, kCentreRadius | kAngles, 0, true, false);
}

DxfReadOptions dxf_relief_options() {
    return make_options(kLineXY | kLineZ, 0, 0, 0, true, false);
}

DxfReadOptions dxf_drilling_options() {
    return make_options(0, 0, 0, kPoint, false, false);
}

ReadStatus read_dxf(LineReader& lines, const DxfReadOptions& options,
                    const DxfEntityHandler& on_entity, const StopRequest& stop) {
    Slots slots;
    const auto read_top_level = [&](std::string_view line) {
        DxfEntityKind kind;
        if (!entity_of(line, options, kind)) {
            return;
        }
        const DxfCodeSet used = options.codes_of(kind);
        // Taken before read_entity moves the reader on; afterwards the number would be that of the
        // entity's last line.
        const std::size_t name_line = lines.line_number();
        // Done before the entity is read, so that angles it gives replace the zeros.
        if (options.reset_angles && (kind == DxfEntityKind::circle || kind == DxfEntityKind::arc)) {
            slots[static_cast<std::size_t>(DxfCode::start_angle)] = "0";
            slots[static_cast<std::size_t>(DxfCode::end_angle)] = "0";
        }
        read_entity(lines, used, options.long_spelling, slots);
        // A wanted slot whose text is no number throws here, before the handler sees the entity.
        // Entities handed over earlier are not taken back.
        DxfEntity entity = convert(kind, used, slots);
        entity.line = name_line;
        on_entity(entity);
    };
    return read_lines(lines, read_top_level, stop);
}

ReadStatus read_dxf(std::istream& in, const DxfReadOptions& options,
                    const DxfEntityHandler& on_entity, const StopRequest& stop) {
    StreamSource source(in);
    LineReader lines(source);
    return read_dxf(lines, options, on_entity, stop);
}

ReadStatus read_dxf_file(const std::filesystem::path& path, const DxfReadOptions& options,
                         const DxfEntityHandler& on_entity, const StopRequest& stop) {
    return read_job_file(
        path, [&](LineReader& lines) { return read_dxf(lines, options, on_entity, stop); });
}

}  // namespace mirtak
