// The job notes (F9): the activity lines of the job selected last that carry
// a reference flag (all of them with the note-all option), listed as text so
// that the notes after the dates can be read in full.
#pragma once

namespace planx {

class Planx;

// F9: selects the job as the job chart does (the job selected last, or a
// name asked for) and lists its notes. Runs until the dispatcher switches
// frames.
[[noreturn]] void JobNotes(Planx& planx);

}  // namespace planx
