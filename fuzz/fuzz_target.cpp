// One libFuzzer target; DREVIN_FUZZ_TARGET names its entry and
// DREVIN_FUZZ_GROUP its group (file_entries or pc_entries).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Entry* entry = fuzz::find_entry(fuzz::DREVIN_FUZZ_GROUP(), DREVIN_FUZZ_TARGET);
    if (!entry) std::abort();
    const auto failure = entry->run({reinterpret_cast<const std::byte*>(data), size});
    if (failure) {
        std::fprintf(stderr, "%s: %s\n", DREVIN_FUZZ_TARGET, failure->c_str());
        std::abort();
    }
    return 0;
}
