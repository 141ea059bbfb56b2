// libFuzzer entry: see loader_targets.h for what one input goes through.
#include "loader_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return loader_fuzz::particlePlist(data, size);
}
