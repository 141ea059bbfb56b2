// What the scenario script fuzz target does with one input, shared by the libFuzzer executable and the
// corpus replay in the reliability tests: the bytes as a script file, split into lines and each line
// through the parser's public entries (tokenize, then parseCommand), as the runner reads a file a user
// hands it. Nothing is played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_parser.h"

namespace script_fuzz {

inline int scriptParser(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<salon_script::Token> tokens;
    std::string error;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        error.clear();
        if (salon_script::tokenize(line, &tokens, &error) && !tokens.empty()) {
            salon_script::parseCommand(tokens, &error);
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace script_fuzz
