// Under a locale that is not UTF-8 the terminal draws ASCII stand-ins: the
// chart's marks must stay as distinct there as their glyphs are.
#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "settings/configuration.h"

namespace planx {
namespace {

TEST(AsciiDrawingTest, DefaultPlotCharactersStayDistinctFromEachOtherAndTheGrid) {
  const PlotCharacters defaults;
  struct Mark {
    const char* name;
    uint8_t byte;
  };
  const Mark kMarks[] = {
      {"TOP LINE", defaults.character[kTopLine]},
      {"SPECIAL", defaults.character[kSpecial]},
      {"PLANNED", defaults.character[kPlanned]},
      {"IN-PROCESS", defaults.character[kInProcess]},
      {"FINISHED", defaults.character[kFinished]},
      {"grid dot", '.'},
      {"grid blank", ' '},
  };
  for (const Mark& a : kMarks) {
    for (const Mark& b : kMarks) {
      if (&a == &b) continue;
      EXPECT_NE(Cp437ToAscii(a.byte), Cp437ToAscii(b.byte))
          << a.name << " and " << b.name << " both show as '" << Cp437ToAscii(a.byte) << "'";
    }
  }
}

}  // namespace
}  // namespace planx
