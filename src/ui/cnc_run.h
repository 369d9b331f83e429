#pragma once

#include <QTimer>
#include <memory>
#include <thread>

#include "ui/cnc_options.h"

namespace mirtak {

class Desktop;
class OutputFile;

// mirtak-cnc from its options on, once the application is made: the port log written into its
// file on a thread of its own, the desktop that a termination signal closes, the line that says
// how the motion thread runs, and every way the program ends, told by the exit code and, where it
// did not end as the operator closed it, by a line on stderr that says why:
//   - a termination signal: the window closes through FormClose; 128 + the signal;
//   - the main window destroyed by another client of the display: the motion stops and the window
//     closes through FormClose, as the operator's close would; 1;
//   - a library's exit() under the event loop (the window system's, when the display connection
//     breaks or another client kills it): the motion stops, the motors are released and the port
//     log is written on the way out; the library's code (1);
//   - a port log that could not be written: the older file stays as it was; 1.
class CncRun {
  public:
    // `port_log`: the file the port log goes into, made before anything started; nullptr for no
    // log. Prints the settings folder's line.
    CncRun(const CncOptions& options, OutputFile* port_log);
    ~CncRun();
    CncRun(const CncRun&) = delete;
    CncRun& operator=(const CncRun&) = delete;

    Desktop& desktop() { return *desktop_; }

    // Shows the window and runs the event loop until the program ends; then lets the machine go
    // and puts the port log in place. The exit code.
    int run();

  private:
    static void end_under_exit();
    void end_at_exit();
    int finish(int code);
    // The port log's file renamed into place; false, told in one line, when it was not written.
    bool put_port_log_in_place();

    CncOptions options_;
    OutputFile* port_log_;
    std::unique_ptr<Desktop> desktop_;
    QTimer log_flush_;
    std::thread::id interface_thread_;
};

}  // namespace mirtak
