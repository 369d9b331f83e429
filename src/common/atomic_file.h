#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace mirtak {

// Replaces the contents of `path` with `bytes`, whole or not at all where the system allows it:
// the bytes go into a new temporary file beside the target that carries the target's owner,
// group and mode, reach the disk, and the temporary file is renamed over the target. Where that
// would change more than the contents, the bytes are written into the file itself (and brought
// to the disk) instead: when the folder takes no new file, when the file has other hard links,
// or when its owner or group cannot be given to a new file (a file of another user that this
// one may write). A write into the file that fails part-way puts the old contents back.
//
// A symbolic link is followed, so the link stays and the file it names is written; a file that
// may not be written is left as it is. Throws FileError on failure, leaving no temporary file.
void replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// For writers that stream into a file and rename it into place when it is complete: a new file
// beside `target` that no one else has, private until it is given its mode. Returns its
// descriptor and sets `temporary`, or -1 with errno set.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& temporary);

// For writers whose file is open for long (the console's port log): a file in the folder of
// `target` that has no name at all until it is complete (O_TMPFILE), so that a crash leaves
// nothing beside the target; `temporary` is left empty. Where the file system has no unnamed
// files, a temporary file as create_temporary_beside makes, `temporary` set. Private until it is
// given its mode. Returns its descriptor, or -1 with errno set.
int create_unnamed_beside(const std::filesystem::path& target, std::filesystem::path& temporary);

// Gives the unnamed file `fd` a fresh temporary name beside `target` and sets `temporary`, so that
// it can be renamed over the target (a link cannot replace a file). False with errno set.
bool name_unnamed_beside(int fd, const std::filesystem::path& target,
                         std::filesystem::path& temporary);

// The mode any new file of this process gets (0666 less the umask).
mode_t new_file_mode();

}  // namespace mirtak
