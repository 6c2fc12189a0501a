#pragma once
// The system tick count.

#include <cstdint>

namespace Ui {

// Milliseconds since the system started, on a monotonic clock, as unsigned 32 bits:
// it wraps after about 49.7 days, so elapsed times are differences taken modulo 2^32.
uint32_t GetTickCount();

}  // namespace Ui
