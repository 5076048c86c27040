#pragma once

#include <cstdint>

#include "sim/model.h"

namespace lumetra::sim {

// The "metrics" member of a metrics answer for the deployment over [start, end] (epoch seconds):
// executions grow with the window's length, and every figure is a function of the deployment and
// the window alone, so the same window always gives the same figures and another window others.
// A deployment that is not running has no CPU or memory figures and no executions.
Json ComputeMetrics(const Deployment& deployment, std::int64_t start, std::int64_t end);

}  // namespace lumetra::sim
