#pragma once

// The console's port log read back: one access a line, "<ns> <R|W> <address> <value>", the
// address (the selector's low byte and the register) and the value as two capital hex digits.

#include <sstream>
#include <string>
#include <vector>

namespace mirtak {

struct PortLogEntry {
    long long time_ns = 0;
    std::string kind;  // R or W
    std::string address;
    std::string value;
};

// Whether `s` is not empty and holds only characters of `chars`.
inline bool all_of_class(const std::string& s, const char* chars) {
    return !s.empty() && s.find_first_not_of(chars) == std::string::npos;
}

// Reads one line into `e`; false when the line is not of the log's form.
inline bool parse_port_log_entry(const std::string& line, PortLogEntry& e) {
    std::istringstream in(line);
    std::string time;
    if (!(in >> time >> e.kind >> e.address >> e.value) || !in.eof()) {
        return false;
    }
    const char* hex = "0123456789ABCDEF";
    if (!all_of_class(time, "0123456789") || (e.kind != "R" && e.kind != "W") ||
        e.address.size() != 2 || !all_of_class(e.address, hex) || e.value.size() != 2 ||
        !all_of_class(e.value, hex)) {
        return false;
    }
    e.time_ns = std::stoll(time);
    return true;
}

// The bytes written to the data register of $378 ("W 20"), in order, from a port log's text.
inline std::vector<std::string> port_log_data_writes(const std::string& log) {
    std::vector<std::string> writes;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        PortLogEntry e;
        if (parse_port_log_entry(line, e) && e.kind == "W" && e.address == "20") {
            writes.push_back(e.value);
        }
    }
    return writes;
}

}  // namespace mirtak
