#include "shell/dispatcher.h"

#include "charts/allocation_chart.h"
#include "charts/job_chart.h"
#include "charts/job_notes.h"
#include "charts/level_chart.h"
#include "charts/summary_chart.h"
#include "config/config_frame.h"
#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "help/help_frame.h"
#include "output/output_unit.h"
#include "output/print_command.h"
#include "host/keys.h"
#include "shell/planx.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {

namespace {

using FrameFunction = void (*)(Planx&);

// The frames entered by their function keys.
struct FrameEntry {
  int key;
  FrameFunction enter;
};

const FrameEntry kFrames[] = {
    {key::kF1, HelpFrame},        {key::kF4, SummaryChart},     {key::kF5, AllocationChart},
    {key::kF6, LevelChart},       {key::kF7, SelectJobChart},   {key::kF8, ReselectJobChart},
    {key::kF9, JobNotes},         {key::kF10, ConfigFrame},
};

FrameFunction FrameOf(int key) {
  for (const FrameEntry& frame : kFrames)
    if (frame.key == key) return frame.enter;
  return HelpFrame;  // only the keys of the table are ever switched to
}

bool FixupAllowed(int frame_key) {
  return frame_key == key::kF1 || IsChartFrameKey(frame_key);
}

void StartFixup(Planx& planx) {
  planx.shell.FixupActive = true;
  planx.shell.SavedEntry = planx.entry;
  try {
    Fixup(planx);
  } catch (const FixupEnd& end) {
    if (end.key != key::kF3) HandleKey(planx, end.key);
  }
}

void Dispatch(Planx& planx, int key);

[[noreturn]] void Switch(Planx& planx, int key, bool restarting) {
  ShellState& shell = planx.shell;
  shell.FrameEntered = true;
  ClearMessageArea(planx.output_unit);
  shell.CurrentFrameKey = 0;
  shell.RestartKey = 0;
  shell.Restarting = restarting;
  // The frame entered reads the print file as it is now (when it is
  // watched and has been replaced meanwhile, through the new file), and
  // charts it as a run started on it would: a span that the charts found
  // in the old file is forgotten.
  if (planx.host.TakeFileChange() || restarting) planx.chart.ForgetSpan();
  planx.entry.FieldTouched = false;
  throw FrameSwitch{key};
}

}  // namespace

// What the dispatcher does inside a waiting frame (help, print, fixup) is
// no wait that a change of the print file may cut short.
void HandleKey(Planx& planx, int key) {
  const int restart_key = planx.shell.RestartKey;
  planx.shell.RestartKey = 0;
  Dispatch(planx, key);
  planx.shell.RestartKey = restart_key;
}

namespace {

void Dispatch(Planx& planx, int key) {
  ShellState& shell = planx.shell;
  shell.ExitCode.Clear();
  if (shell.FixupActive) {
    shell.FixupActive = false;
    HideCursor(planx.screen);
    planx.entry = shell.SavedEntry;
    throw FixupEnd{key};
  }
  switch (key) {
    case key::kEsc:
      if (planx.command.ExitArmed) SwitchTo(planx, key::kEsc);
      planx.command.ExitArmed = true;
      planx.command.ReplayActive = true;
      return;
    case key::kF1:
      if (shell.CurrentFrameKey == 0) SwitchTo(planx, key::kF1);
      if (shell.CurrentFrameKey == key::kF10) {
        if (planx.config.SelectionLetter == planx.config.HelpItem) SwitchTo(planx, key::kF1);
        planx.entry.FieldTouched = false;
        ContextHelp(planx);
        return;
      }
      if (shell.FrameEntered || planx.entry.FieldTouched) {
        shell.FrameEntered = false;
        planx.entry.FieldTouched = false;
        ContextHelp(planx);
        return;
      }
      SwitchTo(planx, key::kF1);
    case key::kF2:
      planx.output.PrintAborted = false;
      PrintScreen(planx);
      return;
    case key::kF3:
      if (FixupAllowed(shell.CurrentFrameKey)) {
        StartFixup(planx);
      } else {
        Beep(planx);
      }
      return;
    case key::kF4: case key::kF5: case key::kF6: case key::kF7:
    case key::kF8: case key::kF9: case key::kF10:
      SwitchTo(planx, key);
    default:
      return;
  }
}

}  // namespace

void SwitchTo(Planx& planx, int key) { Switch(planx, key, false); }

void RestartFrame(Planx& planx) {
  planx.chart.KeptScrollOffset = planx.chart.ScrollOffset;
  Switch(planx, planx.shell.RestartKey, true);
}

void EnterFrame(Planx& planx, int key) {
  if (key == key::kEsc) {
    planx.status.DataBaseColour() = 7;
    ClearWindow(planx.screen, 0, 0, 24, 79, 7);
    Leave(planx);
  }
  FrameOf(key)(planx);
}

}  // namespace planx
