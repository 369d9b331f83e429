// Leaks that are not ours: fontconfig keeps its font cache and the D-Bus library (which Qt's X11
// platform loads) a connection buffer until the process ends, and the leak checker of the
// sanitizer build would report them after every window test.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
