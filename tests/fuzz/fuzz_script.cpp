// libFuzzer entry: see script_target.h for what one input goes through.
#include "script_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return script_fuzz::scriptParser(data, size);
}
