#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/output_file.h"

namespace mirtak {

// The file that one of the console's output options names (--port-log, --trace, --preview,
// --report, --machine-path): made before the session starts, so that a path that cannot be
// written is refused before anything runs, and brought into place at its end. An option not
// given leaves the output off, and each of its calls does nothing.
class OutputOption {
  public:
    // `what` names the file in the messages: "the port log", "the picture".
    explicit OutputOption(std::string what) : what_(std::move(what)) {}

    // Makes the file `path` names; false with the command line's error ("cannot write the port
    // log …") when it cannot be made.
    bool create(const std::optional<std::string>& path, std::string& error);

    bool on() const { return file_.has_value(); }
    // The file itself, for an output written as it comes (the port log); only while on.
    OutputFile& file() { return *file_; }

    // Each puts what it is given into the file and brings the file into place: nothing more, the
    // picture as PNG (a picture never drawn is a failure), the text that `text` makes (asked only
    // while on). A file that could not be written is said on stderr and turns a `code` of 0 into
    // 1. True when the file was written.
    bool finish(int& code);
    bool finish_picture(const QImage& picture, int& code);
    bool finish_text(const std::function<std::string()>& text, int& code);

  private:
    // Says why the file was not written and sets the exit code; false.
    bool failed(const std::string& error, int& code) const;

    std::string what_;
    std::optional<OutputFile> file_;
};

}  // namespace mirtak
