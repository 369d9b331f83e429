#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mirtak {

// All lines of a text file: a line ends at a line feed, and a carriage return right before it is
// not part of the line. Throws FileError when the file cannot be opened or read.
std::vector<std::string> read_text_lines(const std::filesystem::path& path);

// Writes the lines with CR LF ends through replace_file_atomically, so an existing file is
// replaced whole or not at all. Throws FileError on failure, after removing the temporary file.
void write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace mirtak
