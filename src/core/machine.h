#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/forms.h"
#include "core/host.h"
#include "core/machine_state.h"
#include "core/motion_executor.h"
#include "port/lpt_port_connection.h"

namespace mirtak {

// Everything a handler works on: the machine variables, the windows' controls, the host, the one
// port object, and the folder that holds cfg.ini and rez.ini.
struct Machine {
    Machine(Forms& the_forms, Host& the_host, std::filesystem::path dir,
            std::function<std::unique_ptr<TLptPortConnection>()> port_maker)
        : forms(the_forms),
          form(the_forms.Form1),
          host(the_host),
          config_dir(std::move(dir)),
          make_port(std::move(port_maker)) {}

    MachineState state;
    Forms& forms;
    MainForm& form;
    Host& host;
    std::filesystem::path config_dir;
    // Builds the port object at start-up (FormCreate step 1); the channel is fixed there.
    std::function<std::unique_ptr<TLptPortConnection>()> make_port;
    std::unique_ptr<TLptPortConnection> port_connection;
    // Where the steps are made; the inline executor unless a caller hands the motion elsewhere.
    MotionExecutor* executor = &inline_executor();
    // Whether this machine answers the process's suspend request (SIGTSTP); a copy that only
    // counts a job on another thread leaves it to the program's own machine.
    bool takes_signals = true;

    std::filesystem::path cfg_path() const { return config_dir / "cfg.ini"; }
    std::filesystem::path rez_path() const { return config_dir / "rez.ini"; }
};

}  // namespace mirtak
