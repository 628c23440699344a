// Start-up, the sign-on screen, and the exit path.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos.h"

namespace planx {

class Host;
class Planx;
struct ProjectName;

// The project name from the first command-line file name, parsed the DOS
// way: an optional drive letter and colon, then up to eight name characters
// in capitals; the first character a DOS name cannot hold ends the name.
ProjectName ParseProjectName(std::string_view argument);

// The stem of the project's file names for the command-line name
// `argument` (parsed as `project`): the whole name, in capitals and without
// .PRT, when its print file is there, otherwise the DOS name of `project`.
std::string ProjectFileStem(Host& host, const ProjectName& project, std::string_view argument);

// Runs the start-up sequence up to and including the wait for the first key
// and returns true. `project` names the project whole when the print file
// of the whole name is there (SCHEDULE_OLD.PRT for "schedule_old"),
// otherwise as ParseProjectName reads it. Returns false, after the exit path, when the memory check
// failed; does not return when a missing print file ends the program (it
// leaves the program).
[[nodiscard]] bool StartUp(Planx& planx, std::string_view project);

// The steps of the exit path: closes the printer and command files (unless
// it is already terminating), places the cursor and shows the screen.
void RunExitPath(Planx& planx);
// The exit path, then the end of the program with the exit code (throws
// ProgramEnd). An end that was requested deep inside (EndRequest) is carried
// out here: the exit path starts from the screen of the request.
[[noreturn]] void Leave(Planx& planx);
// Shows "Returning to DOS" at row 21 first.
[[noreturn]] void LeaveWithMessage(Planx& planx);

// Takes the exit path when an end has been requested or a termination signal
// has arrived.
void LeaveIfEndRequested(Planx& planx);

// After the end: one line for standard error that says what ended the run
// when it did not end normally (a termination signal, too little memory, a
// missing print file, a critical error that no key answered), or "" when it
// did. `directory` is the directory the default drive stands for, as the
// user gave it ("" for the current one); it goes before the name of a print
// file that was looked for on the default drive.
std::string EndNote(const Planx& planx, std::string_view directory);

// The print file's name as the end note shows it: "A:NAME.PRT" on another
// drive, "DIRECTORY/NAME.PRT" on a default drive that stands for a directory
// given by the user, else the name alone.
std::string PrintFileShownName(int drive, std::string_view directory, std::string_view name);

// The end note of a print file that could not be opened with `status`
// (kNotFound, kNotAFile or kRefused), ending with the system's reason when
// `error`, the errno behind it, is not 0: "planx: the project print file
// cannot be read: DEMO.PRT: Permission denied". Without one a refusal is
// taken for a refused permission.
std::string PrintFileNote(DosResult status, std::string_view shown_name, int error = 0);

}  // namespace planx
