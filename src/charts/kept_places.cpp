/*
 * Keeps rows and their places in two parallel vectors, which Use empties on a change, Keep appends
 * to and Nearest searches by bisection.
 */
#include "charts/kept_places.h"

#include <algorithm>

namespace planx {

void KeptPlaces::Use(bool settled, const FileVersion& version, uint64_t key) {
  if (in_use_ && settled && version == version_ && key == key_) return;
  rows_.clear();
  places_.clear();
  in_use_ = settled;
  version_ = version;
  key_ = key;
}

void KeptPlaces::Keep(int row, const ReaderPlace& place) {
  // Refusing rows not past the last keeps rows_ ascending without duplicates, as upper_bound in
  // Nearest needs.
  if (!in_use_ || row % stride_ != 0 || (!rows_.empty() && row <= rows_.back())) return;
  rows_.push_back(row);
  places_.push_back(place);
}

bool KeptPlaces::Nearest(int row, int* kept_row, ReaderPlace* place) const {
  if (!in_use_) return false;
  // With rows 0, 8, 16 kept, row 10 finds 16 here, so index 1 gives row 8.
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), row);
  if (after == rows_.begin()) return false;
  const size_t index = static_cast<size_t>(after - rows_.begin()) - 1;
  *kept_row = rows_[index];
  *place = places_[index];
  return true;
}

}  // namespace planx
