#include "jobs/optimiser_text.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/platform_error.h"

namespace mirtak {

namespace {

std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    std::filesystem::path candidate = path;
    candidate += ".tmp";
    for (int n = 1; std::filesystem::exists(candidate); ++n) {
        candidate = path;
        candidate += ".tmp" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

std::vector<std::string> read_text_lines(const std::filesystem::path& path) {
    const std::string failure = "Не удаётся открыть файл " + path.string();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw FileError(failure);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError(failure);
    }
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw FileError(failure);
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
    const std::filesystem::path temporary = temporary_beside(path);
    const auto fail = [&] {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw FileError("Не удаётся записать файл " + path.string());
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) {
            out << line << "\r\n";
        }
        out.close();
        if (!out) {
            fail();
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        fail();
    }
}

}  // namespace mirtak
