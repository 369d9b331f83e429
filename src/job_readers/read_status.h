#pragma once

#include <functional>

namespace mirtak {

// How one pass over a job file ended. A missing file is a status, not an error, because every use
// answers it with its own message box and focus change ("такого файла не существует").
enum class ReadStatus {
    completed,     // the whole file was read
    stopped,       // the caller's stop request ended the pass early
    missing_file,  // there is no such file; nothing was read
};

// Asked by a reader before each line it reads at the top level; true ends the pass there.
using StopRequest = std::function<bool()>;

}  // namespace mirtak
