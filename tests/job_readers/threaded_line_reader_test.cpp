#include "job_readers/threaded_line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "job_readers/line_reader.h"
#include "support/thread_count.h"

namespace mirtak {
namespace {

// Every line with its number, and the error that ended the reading, if any.
struct Reading {
    std::vector<std::string> lines;
    std::string error;
    bool operator==(const Reading&) const = default;
};

template <typename Reader>
Reading read_all(ByteSource& source) {
    Reading reading;
    try {
        Reader reader(source);
        std::string_view line;
        while (reader.next(line)) {
            reading.lines.push_back(std::to_string(reader.line_number()) + ":" + std::string(line));
        }
        reading.lines.push_back("end at " + std::to_string(reader.line_number()));
    } catch (const FileError& e) {
        reading.error = e.what();
    }
    return reading;
}

Reading read_all_with(bool threaded, const std::string& bytes) {
    std::istringstream in(bytes);
    StreamSource source(in);
    return threaded ? read_all<ThreadedLineReader>(source) : read_all<LineReader>(source);
}

std::string many_lines(std::size_t count, std::size_t width, const std::string& end) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::string(width, static_cast<char>('a' + i % 26)) + end;
    }
    return text;
}

// The lines, their numbers and the errors are LineReader's, whatever falls on the edges of the
// thread's blocks: more lines than a block holds, more bytes, a line longer than a block among
// short ones, an over-long line after others.
TEST(ThreadedLineReader, HandsOutWhatTheLineReaderDoes) {
    const std::string block_sized(64 * 1024, 'x');
    const std::string longest(LineReader::kMaxLineBytes, 'y');
    const std::string inputs[] = {
        "",
        "\n",
        "a",
        "a\r\nb\r\n\r\n",
        "a\rb\rc",
        many_lines(10'000, 0, "\n"),
        many_lines(9'000, 20, "\r\n"),
        many_lines(3'000, 50, "\n") + block_sized + "\n" + block_sized + "x\r\n" + "tail",
        block_sized + "x",
        "a\n" + std::string(1'000'000, 'z') + "\r",
        "a\n" + longest + "\nb",
        many_lines(5'000, 30, "\n") + longest + "z\nc\n",
        "a\nb\n" + longest + "\r",
    };
    for (const std::string& bytes : inputs) {
        const Reading expected = read_all_with(false, bytes);
        EXPECT_EQ(read_all_with(true, bytes), expected)
            << bytes.size() << " bytes, " << expected.lines.size() << " lines, error «"
            << expected.error << "»";
    }
}

// Gives its bytes a few at a time, then fails as a disk does.
class FailingSource : public ByteSource {
  public:
    explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        if (at_ == bytes_.size()) {
            throw FileError("Ошибка чтения файла «part.nc»");
        }
        const std::size_t got = std::min({size, bytes_.size() - at_, std::size_t{1000}});
        std::memcpy(buffer, bytes_.data() + at_, got);
        at_ += got;
        return got;
    }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

TEST(ThreadedLineReader, AReadErrorComesAfterTheLinesBeforeIt) {
    for (const std::string& bytes : {std::string("a\nb\npart"), many_lines(20'000, 7, "\n")}) {
        FailingSource plain(bytes);
        FailingSource threaded(bytes);
        const Reading expected = read_all<LineReader>(plain);
        EXPECT_EQ(expected.error, "Ошибка чтения файла «part.nc»");
        EXPECT_EQ(read_all<ThreadedLineReader>(threaded), expected);
    }
}

// A reader left before the end, with the thread waiting for its blocks to come back, takes the
// thread with it.
TEST(ThreadedLineReader, ALeftReaderEndsItsThread) {
    std::istringstream in(many_lines(200'000, 10, "\n"));
    StreamSource source(in);
    std::size_t threads_reading = 0;  // the reader's among them
    {
        ThreadedLineReader reader(source);
        std::string_view line;
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(line, std::string(10, 'a'));
        threads_reading = thread_count();
    }
    if (threads_reading > 0) {
        EXPECT_EQ(settled_thread_count(threads_reading - 1), threads_reading - 1);
    }
}

}  // namespace
}  // namespace mirtak
