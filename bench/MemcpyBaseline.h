#pragma once
#include <cstdint>

// Adds BM_MemcpyBaseline/<bytes>, so a benchmark can be compared with copying its own total.
void RegisterMemcpyBaseline(std::int64_t bytes);
