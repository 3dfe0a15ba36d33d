// libFuzzer entry of the template harness (fuzz/Harnesses.h).
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Template(data, size);
    return 0;
}
