// libgerbv's own parse of a Gerber layer, as a process of its own: the command to time the Gerber
// import against (`mirtak-import OUT FILE` against `bench_gerbv_parse FILE`) or to profile.
// Usage: bench_gerbv_parse FILE
#include <cstdio>

#include "import/gerbv_parse.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_gerbv_parse FILE\n", stderr);
        return 2;
    }
    if (!mirtak::gerbv_parse(argv[1])) {
        std::fprintf(stderr, "bench_gerbv_parse: libgerbv could not read %s\n", argv[1]);
        return 1;
    }
    return 0;
}
