#include "app/aperture_loading.h"

#include <optional>
#include <string>
#include <system_error>

#include "job_readers/aperture_grid.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The Gerber tab's aperture grid as the aperture loader writes it.
class GridCells : public ApertureGrid {
  public:
    explicit GridCells(StringGrid& grid) : grid_(grid) {}
    void set_cell(int col, int row, const std::string& text) override {
        grid_.set_cell(col, row, text);
    }

  private:
    StringGrid& grid_;
};

// The file as it stands; empty when it cannot be looked at.
std::optional<ApertureSource> source_of(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    return ApertureSource{path, written, size};
}

}  // namespace

ReadStatus load_apertures(App& app) {
    const std::filesystem::path path = path_in(app.machine.form.Edit15);
    // Taken before the reading: a file rewritten meanwhile is read again next time.
    const std::optional<ApertureSource> source = source_of(path);
    app.apertures_from.reset();
    GridCells grid(app.machine.form.StringGrid1);
    const ReadStatus status = app.gerber.get_app(path, grid);
    if (status == ReadStatus::completed) {
        app.apertures_from = source;
    }
    return status;
}

void load_apertures_if_changed(App& app) {
    const std::optional<ApertureSource> now = source_of(path_in(app.machine.form.Edit15));
    if (!now || now != app.apertures_from) {
        load_apertures(app);
    }
}

}  // namespace mirtak
