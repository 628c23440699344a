#include "charts/allocation_chart.h"

#include "charts/chart_frame.h"
#include "charts/resource_chart.h"
#include "host/keys.h"
#include "shell/planx.h"

namespace planx {

namespace {

// Each counting activity adds its amount to the cell that holds its start;
// its finish plays no part.
void AllocationRow(Planx& planx, const ChartKind& kind, int heading_end, CellValues* values) {
  const ColumnRule rule = RuleOf(planx.chart, kind);
  const CellBoundaries cells = CellBoundariesFrom(rule.graph_start, rule.step);
  ForEachAllocation(planx.reader, heading_end, [&](const uint8_t* line, uint32_t amount) {
    const int k = CellOf(cells, ActivityStart(line));
    if (k >= 0) (*values)[k] += amount;
  });
}

constexpr ChartKind kAllocation =
    ResourceChartKind<AllocationRow>(key::kF5, "RESOURCE ALLOCATION FOR PROJECT: ");

}  // namespace

void AllocationChart(Planx& planx) { RunChart(planx, kAllocation); }

}  // namespace planx
