#include "ui/qt_host.h"

#include <gtest/gtest.h>

namespace mirtak {
namespace {

// The file kinds of the job tabs, as the file-open dialog's filter: one entry per kind.
TEST(QtHostTest, FileFiltersBecomeQtFilters) {
    const std::pair<const char*, const char*> cases[] = {
        {"файлы AutoCad DXF|*.dxf|", "файлы AutoCad DXF (*.dxf)"},
        {"файлы Gerber RS274 GBR|*.gbr|", "файлы Gerber RS274 GBR (*.gbr)"},
        {"файл сверления DRL |*.drl|", "файл сверления DRL (*.drl)"},
        {"DXF|*.dxf|все|*.*", "DXF (*.dxf);;все (*.*)"},
        {"", ""},
    };
    for (const auto& [filter, qt] : cases) {
        EXPECT_EQ(qt_file_filter(filter).toStdString(), qt) << filter;
    }
}

}  // namespace
}  // namespace mirtak
