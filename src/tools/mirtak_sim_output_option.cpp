/*
 * Carries one output file from its creation to its commit. create makes it only if a path was
 * given; the finish calls write what they are given and commit it. Their failures go through
 * failed, which always returns false so that it can end a return statement.
 */
#include "tools/mirtak_sim_output_option.h"

#include <QBuffer>
#include <QByteArray>
#include <iostream>
#include <string_view>

namespace mirtak {

bool OutputOption::create(const std::optional<std::string>& path, std::string& error) {
    if (path && !file_.emplace().create(*path, error)) {
        error = "cannot write " + what_ + " " + error;
        return false;
    }
    return true;
}

bool OutputOption::finish(int& code) {
    if (!on()) {
        return false;
    }
    std::string error;
    return file_->commit(error) || failed(error, code);
}

bool OutputOption::finish_picture(const QImage& picture, int& code) {
    if (!on()) {
        return false;
    }
    if (picture.isNull()) {
        return failed(file_->target().string() + ": no picture was drawn", code);
    }
    // The picture is encoded in memory first, so a failed encoding leaves without writing to the
    // file or committing it.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        return failed(file_->target().string() + ": no PNG encoder", code);
    }
    file_->write(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    return finish(code);
}

bool OutputOption::finish_text(const std::function<std::string()>& text, int& code) {
    if (!on()) {
        return false;
    }
    file_->write(text());
    return finish(code);
}

bool OutputOption::failed(const std::string& error, int& code) const {
    std::cerr << "mirtak-sim: cannot write " << what_ << " " << error << "\n";
    code = code == 0 ? 1 : code;
    return false;
}

}  // namespace mirtak
