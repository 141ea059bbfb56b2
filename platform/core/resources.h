// The resource search path: where pictures, particle definitions and sounds are found by file name.
// Names are looked up relative to each search directory in turn. A name that is absolute or climbs out
// of the directory ("..") is refused with a log line, because names also come from data files (a
// particle definition names its texture) and must not reach arbitrary paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::resources {

void setSearchPaths(std::vector<std::string> dirs);
const std::vector<std::string>& searchPaths();

// Full path of an existing file, or nullopt (no log line: callers say what was missing).
std::optional<std::string> fullPath(const std::string& name);
// Whole file contents, or nullopt when missing or unreadable.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& name);

}  // namespace engine::resources
