#pragma once

// libFuzzer's entry points, declared as its own header would: each fuzzer defines both.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
