#pragma once

// A machine whose cfg.ini and rez.ini live in a fresh folder of its own, for the tests of what
// reads and writes them:
//
//   MachineInFolder t;            // no port: nothing the test runs writes one
//   t.folder.write("cfg.ini", "[SOME]\nitx=200\n");
//   load_cfg(t.machine);
//   EXPECT_EQ(t.f.Edit1.text(), "200");
//
// The forms hold their initial values, the host is a HeadlessHost, and no control has a handler.

#include <functional>
#include <memory>
#include <utility>

#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "support/temp_folder.h"

namespace mirtak {

class MachineInFolder {
  public:
    using PortMaker = std::function<std::unique_ptr<TLptPortConnection>()>;

    explicit MachineInFolder(PortMaker make_port =
                                 [] { return std::unique_ptr<TLptPortConnection>{}; })
        : machine(forms, host, folder.path(), std::move(make_port)) {}
    MachineInFolder(const MachineInFolder&) = delete;
    MachineInFolder& operator=(const MachineInFolder&) = delete;

    TempFolder folder;
    Forms forms;
    HeadlessHost host;
    Machine machine;
    MainForm& f = machine.form;
    MachineState& s = machine.state;
};

}  // namespace mirtak
