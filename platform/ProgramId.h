#pragma once
// The program's reverse-DNS identifier: the name of its desktop entry, its AppStream
// component and its icon, the application identifier that desktops match windows by,
// and the root of its single-instance names. The packaging reads it from here.

namespace Platform {

inline constexpr char kProgramId[] = "org.pellokin.Pellokin";

}  // namespace Platform
