#include "output/output_unit.h"

#include <cstring>

#include "console/screen_writer.h"
#include "shell/planx.h"

namespace planx {

OutputState::OutputState() { std::memcpy(PrinterFileNameText, "DS name =        .GPT", 21); }

void ClearMessageArea(Planx& planx) {
  ClearWindow(planx.screen, 24, 0, 24, 33, planx.status.DataBaseColour());
}

}  // namespace planx
