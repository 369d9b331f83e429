// The DXF library's own parse of a drawing, empty callbacks, as a process of its own: the command
// to time the drawing's import against.
// Usage: bench_dxflib_parse FILE
#include <cstdio>

#include "import/dxflib_parse.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_dxflib_parse FILE\n", stderr);
        return 2;
    }
    if (!mirtak::dxflib_parse(argv[1])) {
        std::fprintf(stderr, "bench_dxflib_parse: cannot open %s\n", argv[1]);
        return 1;
    }
    return 0;
}
