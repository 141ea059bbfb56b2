/*
 * Resolves relative file names against one process-wide list of directories and reads the files
 * found there whole. readFile goes through fullPath, which vets the name once and then probes the
 * directories in list order with stampOf, so an earlier directory hides a file of the same name in
 * a later one. The list starts with the working directory alone, and setSearchPaths replaces it
 * rather than adding to it.
 */
#include "platform/core/resources.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/core/log.h"

namespace engine::resources {
namespace {

std::vector<std::string>& dirs() {
    static std::vector<std::string> d{"."};
    return d;
}

// Names come from data files too, so anything that could leave the search directories is refused.
bool acceptable(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() > 1 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    // Checks the name one component at a time: "a/../b" is refused at its second component (start
    // 2, end 4), while "a..b" is a single component and passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool stampOf(const std::string& path, FileStamp* stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Written only after a regular file was found, so directories that fullPath tries in vain
    // leave the caller's stamp untouched.
    if (stamp) {
        stamp->device = std::uint64_t(st.st_dev);
        stamp->inode = std::uint64_t(st.st_ino);
        stamp->size = std::uint64_t(st.st_size);
        stamp->modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp->changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    return true;
}

std::string inDirectory(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
}

void setSearchPaths(std::vector<std::string> d) {
    dirs() = std::move(d);
}
const std::vector<std::string>& searchPaths() {
    return dirs();
}

std::optional<std::string> fullPath(const std::string& name, FileStamp* stamp) {
    if (!acceptable(name)) {
        log::warn("resource name \"%s\" refused: empty, absolute or leaving the search path", name.c_str());
        return std::nullopt;
    }
    for (const std::string& dir : dirs()) {
        std::string path = inDirectory(dir, name);
        if (stampOf(path, stamp)) return path;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& name) {
    std::optional<std::string> path = fullPath(name);
    if (!path) return std::nullopt;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        // An empty file skips the read and comes back as an empty vector, not as nullopt.
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            data.resize(std::size_t(size));
            std::size_t got = std::fread(data.data(), 1, data.size(), f);
            data.resize(got);
        }
    }
    // Asked before fclose, after which the stream may no longer be used.
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return std::nullopt;
    return data;
}

}  // namespace engine::resources
