// Positions of the five extensive properties in every property array.
#pragma once

namespace qv {

inline constexpr int kPropertyCp = 1;  // J/K
inline constexpr int kPropertyH = 2;   // J
inline constexpr int kPropertyS = 3;   // J/K
inline constexpr int kPropertyG = 4;   // J
inline constexpr int kPropertyV = 5;   // dm3
inline constexpr int kPropertyCount = 5;

}  // namespace qv
