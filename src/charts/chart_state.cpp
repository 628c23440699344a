#include "charts/chart_state.h"

#include <cstring>

namespace planx {

ChartState::ChartState() {
  std::memcpy(GraphStart, "00/00/00 00:00", 14);
  ForgetSpan();
}

void ChartState::ForgetSpan() {
  std::memcpy(EarliestStart, "00/00/00 00:00", 14);
  std::memcpy(LatestFinish, "00/00/00 00:00", 14);
}

JobState::JobState() {
  std::memset(JobName, 0, sizeof JobName);
  std::memset(RememberedJob, 0, sizeof RememberedJob);
}

}  // namespace planx
