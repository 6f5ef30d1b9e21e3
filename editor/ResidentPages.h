#pragma once

#include <cstddef>

// Lets the system take back the memory pages of embedded data (a resource compiled into the binary)
// that the program has read and will not need again soon, such as a picture once decoded. The data
// stays readable: a later read brings the pages back from the binary's file. Does nothing where the
// system offers no such call.
void releaseResidentPages (const void* data, size_t size) noexcept;
