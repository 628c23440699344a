#include "charts/level_chart.h"

#include "charts/chart_frame.h"
#include "charts/level_sweep.h"
#include "charts/resource_chart.h"
#include "host/keys.h"
#include "shell/planx.h"

namespace planx {

namespace {

// Every counting activity becomes a record of the page's IntervalTable; the
// sweep over the table gives the row.
void LevelRow(Planx& planx, const ChartKind& kind, int heading_end, CellValues* values) {
  IntervalTable& table = planx.chart.intervals;
  table.records.clear();
  ForEachAllocation(planx.reader, heading_end, [&table](const uint8_t* line, uint32_t amount) {
    table.records.push_back(IntervalRecord{ActivityStart(line), ActivityFinish(line), amount});
  });
  const ColumnRule rule = RuleOf(planx.chart, kind);
  *values = LevelSweep(table, rule.graph_start, rule.step);
}

constexpr ChartKind kLevel = ResourceChartKind<LevelRow>(key::kF6, "RESOURCE LEVEL FOR PROJECT: ");

}  // namespace

void LevelChart(Planx& planx) { RunChart(planx, kLevel); }

}  // namespace planx
