// libFuzzer entry of the tables harness (fuzz/Harnesses.h).
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Tables(data, size);
    return 0;
}
