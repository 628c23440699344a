#include "screen/key_source.h"

namespace planx {

int KeySource::PollKey() {
  int key = Poll();
  if (key == 0) Poll();  // an extended key: its scan code goes with it
  return key;
}

}  // namespace planx
