#include "shell/dispatcher.h"

#include "console/field_entry.h"
#include "help/help_frame.h"
#include "host/keys.h"
#include "output/output_unit.h"
#include "output/print_command.h"
#include "screen/screen_writer.h"
#include "shell/frame_table.h"
#include "shell/planx.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {

namespace {

void StartFixup(Planx& planx) {
  planx.shell.fixup_active = true;
  planx.shell.saved_entry = planx.entry;
  try {
    Fixup(planx);
  } catch (const FixupEnd& end) {
    if (end.key != key::kF3) HandleKey(planx, end.key);
  }
}

void Dispatch(Planx& planx, int key);

[[noreturn]] void Switch(Planx& planx, int key, bool restarting) {
  ShellState& shell = planx.shell;
  shell.frame_entered = true;
  ClearMessageArea(planx.output_unit);
  shell.current_frame_key = 0;
  shell.restart_key = 0;
  shell.restarting = restarting;
  // The frame entered reads the print file as it is now (when it is
  // watched and has been replaced meanwhile, through the new file), and
  // charts it as a run started on it would: a span that the charts found
  // in the old file is forgotten.
  if (planx.host.TakeFileChange() || restarting) planx.chart.ForgetSpan();
  planx.entry.field_touched = false;
  throw FrameSwitch{key};
}

}  // namespace

// What the dispatcher does inside a waiting frame (help, print, fixup) is
// no wait that a change of the print file may cut short.
void HandleKey(Planx& planx, int key) {
  const int restart_key = planx.shell.restart_key;
  planx.shell.restart_key = 0;
  Dispatch(planx, key);
  planx.shell.restart_key = restart_key;
}

namespace {

void Dispatch(Planx& planx, int key) {
  ShellState& shell = planx.shell;
  shell.exit_code.Clear();
  if (shell.fixup_active) {
    shell.fixup_active = false;
    HideCursor(planx.screen);
    planx.entry = shell.saved_entry;
    throw FixupEnd{key};
  }
  switch (key) {
    case key::kEsc:
      if (planx.command.exit_armed) SwitchTo(planx, key::kEsc);
      planx.command.exit_armed = true;
      planx.command.replay_active = true;
      return;
    case key::kF1:
      if (shell.current_frame_key == 0) SwitchTo(planx, key::kF1);
      if (shell.current_frame_key == key::kF10) {
        if (planx.config.selection_letter == planx.config.help_item) SwitchTo(planx, key::kF1);
        planx.entry.field_touched = false;
        ContextHelp(planx);
        return;
      }
      if (shell.frame_entered || planx.entry.field_touched) {
        shell.frame_entered = false;
        planx.entry.field_touched = false;
        ContextHelp(planx);
        return;
      }
      SwitchTo(planx, key::kF1);
    case key::kF2:
      planx.output.print_aborted = false;
      PrintScreen(planx);
      return;
    case key::kF3:
      if (FixupWhere(shell.current_frame_key)) {
        StartFixup(planx);
      } else {
        Beep(planx);
      }
      return;
    default: {
      // The other keys of the table enter their frames; the rest mean
      // nothing here.
      const FrameRow* row = FrameRowOf(key);
      if (row != nullptr && row->enter != nullptr) SwitchTo(planx, key);
      return;
    }
  }
}

}  // namespace

void SwitchTo(Planx& planx, int key) { Switch(planx, key, false); }

void RestartFrame(Planx& planx) {
  planx.chart.kept_scroll_offset = planx.chart.scroll_offset;
  Switch(planx, planx.shell.restart_key, true);
}

void EnterFrame(Planx& planx, int key) {
  if (key == key::kEsc) {
    planx.status.DataBaseColour() = 7;
    ClearWindow(planx.screen, 0, 0, 24, 79, 7);
    Leave(planx);
  }
  // Only the keys of the table are switched to; the help frame, where the
  // program starts, stands in for any other.
  const FrameRow* row = FrameRowOf(key);
  if (row == nullptr || row->enter == nullptr) row = FrameRowOf(key::kF1);
  row->enter(planx);
}

}  // namespace planx
