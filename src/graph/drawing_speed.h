#pragma once
// The drawing-speed bar's scale: from 0 (the slowest animation) to kTopSpeed,
// which draws at once.
namespace quelta::graph {

inline constexpr int kTopSpeed = 10;

}  // namespace quelta::graph
