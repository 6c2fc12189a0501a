#pragma once
// Date and time patterns of the system's texts.

#include <string>

#include "platform/Clock.h"

// "yyyymmdd_hhnnss", as in image_20260305_143012.png.
std::string FormatCompactDateTime(const Platform::TDateTimeParts& t);
// "yyyy-mm-dd hh:nn:ss.zzz", the host trace's time stamp.
std::string FormatTraceDateTime(const Platform::TDateTimeParts& t);
