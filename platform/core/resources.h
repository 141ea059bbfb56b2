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

// What tells one version of a file from another without reading it: a file rewritten, replaced or
// touched differs in at least one of these (the change time cannot be set back).
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;  // since the epoch
    bool operator==(const FileStamp&) const = default;
};

// Full path of an existing file, or nullopt (no log line: callers say what was missing); `stamp`, when
// given, gets the file's stamp.
std::optional<std::string> fullPath(const std::string& name, FileStamp* stamp = nullptr);
// The stamp of a regular file by its path; false if there is none.
bool stampOf(const std::string& path, FileStamp* stamp);
// `name` in search directory `dir`, spelt as fullPath spells it.
std::string inDirectory(const std::string& dir, const std::string& name);
// Whole file contents, or nullopt when missing or unreadable.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& name);

}  // namespace engine::resources
