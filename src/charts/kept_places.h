// The places in the print file where a chart's rows begin, kept as a chart
// passes them, so that a redraw deep in a long chart goes on from the
// nearest kept place before its first row instead of reading from the
// start of the file.
//
// A place is kept for one settled version of the file (Host::SettledVersion)
// and one key (which rows are counted: the job chart keys them by its job's
// page). Any other version or key forgets all. A change of the file after
// the version was taken gives another version, so the places kept in the
// meantime are forgotten at the next look.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "report/print_file_reader.h"

namespace planx {

class KeptPlaces {
 public:
  // Keeps every `stride`th row (rows 0, stride, 2 * stride, ...) when
  // `stride` > 1, every row it is told of otherwise.
  explicit KeptPlaces(int stride = 1) : stride_(stride) {}

  // From now on for `version` (`settled`: as Host::SettledVersion said) and
  // `key`; forgets what was kept for any other, and keeps nothing while the
  // file is not settled.
  void Use(bool settled, const FileVersion& version, uint64_t key);

  // The reader stands at `place`, where row `row` begins. Kept when the
  // places are in use, the row is one of the stride and lies past the last
  // row kept.
  void Keep(int row, const ReaderPlace& place);

  // The last kept row at or before `row` and where it begins; false when
  // none is kept.
  bool Nearest(int row, int* kept_row, ReaderPlace* place) const;

  // How many places are kept.
  size_t Count() const { return rows_.size(); }

 private:
  int stride_;
  bool in_use_ = false;
  FileVersion version_;
  uint64_t key_ = 0;
  std::vector<int> rows_;  // ascending
  std::vector<ReaderPlace> places_;
};

}  // namespace planx
