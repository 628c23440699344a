/*
 * Sets the fixed-length chart and job texts to their starting values; ForgetSpan resets the two
 * span texts but leaves graph_start alone.
 */
#include "charts/chart_state.h"

#include <cstring>

namespace planx {

ChartState::ChartState() {
  std::memcpy(graph_start, "00/00/00 00:00", 14);
  ForgetSpan();
}

void ChartState::ForgetSpan() {
  std::memcpy(earliest_start, "00/00/00 00:00", 14);
  std::memcpy(latest_finish, "00/00/00 00:00", 14);
}

JobState::JobState() {
  std::memset(job_name, 0, sizeof job_name);
  std::memset(remembered_job, 0, sizeof remembered_job);
}

}  // namespace planx
