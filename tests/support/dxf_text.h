#pragma once

// Small DXF files for the tests of the controls, written with the numbers as texts, so a test can
// give a value that is no number: dxf_lines(dxf_line("0", "0", "5", "x")).

#include <string>

namespace mirtak {

inline std::string dxf_lines(const std::string& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

inline std::string dxf_line(const std::string& x1, const std::string& y1, const std::string& x2,
                            const std::string& y2) {
    return "  0\nLINE\n  8\n0\n 10\n" + x1 + "\n 20\n" + y1 + "\n 11\n" + x2 + "\n 21\n" + y2 +
           "\n";
}

// An arc around the origin.
inline std::string dxf_arc(const std::string& r, const std::string& a0, const std::string& a1) {
    return "  0\nARC\n  8\n0\n 10\n0\n 20\n0\n 40\n" + r + "\n 50\n" + a0 + "\n 51\n" + a1 + "\n";
}

inline std::string dxf_point(const std::string& x, const std::string& y) {
    return "  0\nPOINT\n  8\n0\n 10\n" + x + "\n 20\n" + y + "\n";
}

}  // namespace mirtak
