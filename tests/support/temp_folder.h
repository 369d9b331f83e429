#pragma once

// A fresh folder of its own under the system's temporary folder for one test, removed with all it
// holds when the test is done. Files are written and read as raw bytes, so line ends and NULs
// reach the code under test as the test wrote them.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace mirtak {

class TempFolder {
  public:
    TempFolder() {
#ifdef _WIN32
        // No mkdtemp: a random name, taken again until create_directory makes a new folder.
        std::random_device random;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("mirtak-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_)) {
                return;
            }
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mirtak-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
#endif
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }

    // Writes `bytes` as the file `name` in the folder; returns the file's full path.
    std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file;
    }

    // The bytes of the file `name` in the folder; empty when there is no such file.
    std::string read(const std::filesystem::path& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

}  // namespace mirtak
