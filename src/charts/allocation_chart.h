// The resource allocation chart (F5): one row of 16 numbers per resource
// page, each the sum of the allocation amounts of the resource's activities
// that start in that period of four bar columns.
#pragma once

namespace planx {

class Planx;

// The F5 frame; runs until the dispatcher switches frames.
[[noreturn]] void AllocationChart(Planx& planx);

}  // namespace planx
