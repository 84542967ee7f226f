// One libFuzzer target: the reader named by MB_FUZZ_TARGET (see FuzzEntries.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzEntries.h"

namespace {
const Fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Prepare(MB_CONTENT_DIR);
    target = Fuzz::FindTarget(MB_FUZZ_TARGET);
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz: no reader named '%s'\n", MB_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A Fault or any exception other than the reader's own error escapes: libFuzzer reports it
    // as a crash and keeps the input.
    target->Entry(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
