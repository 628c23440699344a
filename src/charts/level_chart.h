// The resource level chart (F6): the rows of the resource allocation chart,
// but a resource row shows for each period of four bar columns the highest
// level of the resource within it: the largest sum of the amounts of its
// activities that run at the same time.
#pragma once

namespace planx {

class Planx;

// The F6 frame; runs until the dispatcher switches frames.
[[noreturn]] void LevelChart(Planx& planx);

}  // namespace planx
