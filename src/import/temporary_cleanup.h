#pragma once

#include <signal.h>

#include <filesystem>

namespace mirtak {

// The named temporary files of the outputs being written, kept where a signal handler reaches
// them without allocating or locking, so that an import ended by a signal leaves none of them
// behind. An unnamed output file (O_TMPFILE) needs no such care: the system removes it with the
// process, even one killed by SIGKILL; a named one is made only where the file system has no
// unnamed files, and for the moment between naming a finished file and renaming it into place.

// Notes `path`, a temporary file just made; returns the slot to forget it by, or -1 when every
// slot is taken (the file is then removed by its writer only).
int remember_temporary(const std::filesystem::path& path);

// Forgets the file of `slot` (nothing for -1), once it has been renamed or removed.
void forget_temporary(int slot);

// Removes every remembered file now. Safe in a signal handler.
void remove_remembered_temporaries();

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the remembered files before they end the
// process as they would have. For the importer's command, whose process does nothing else.
void remove_temporaries_on_termination_signals();

// Holds those signals back while it lives, so that a temporary file is never made without being
// remembered.
class TerminationSignalsHeld {
  public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

  private:
    sigset_t before_;
};

}  // namespace mirtak
