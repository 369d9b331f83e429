#include "jobs/optimiser_text.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/platform_error.h"

namespace mirtak {

std::vector<std::string> read_text_lines(const std::filesystem::path& path) {
    constexpr std::string_view kOpenFailure = "Не удаётся открыть файл";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) {
        throw FileError(file_error_text(kOpenFailure, path, EISDIR));
    }
    // A FIFO would block the open until some writer came, and a device such as /dev/zero never
    // ends.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw FileError(file_error_text(kOpenFailure, path) + ": это не обычный файл");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError(file_error_text(kOpenFailure, path));
    }
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw FileError(file_error_text("Не удаётся прочитать файл", path));
    }
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < data.size()) {
        std::size_t end = data.find('\n', begin);
        if (end == std::string::npos) {
            lines.push_back(data.substr(begin));
            break;
        }
        const std::size_t next = end + 1;
        if (end > begin && data[end - 1] == '\r') {
            --end;
        }
        lines.push_back(data.substr(begin, end - begin));
        begin = next;
    }
    return lines;
}

void write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    replace_file_atomically(path, bytes);
}

}  // namespace mirtak
