#include "common/platform_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace mirtak {
namespace {

TEST(FileErrorText, QuotesThePathAndAddsTheSystemReasonWhenKnown) {
    EXPECT_EQ(file_error_text("Не удаётся открыть файл", "/data/part.dxf"),
              "Не удаётся открыть файл «/data/part.dxf»");
    EXPECT_EQ(file_error_text("Не удаётся записать файл", "/data/cfg.ini", ENOENT),
              "Не удаётся записать файл «/data/cfg.ini»: " + std::string(std::strerror(ENOENT)));
}

}  // namespace
}  // namespace mirtak
