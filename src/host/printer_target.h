// The printer targets that the command line names for the ports: what
// each kind is, how an option text names one, and the check that refuses a
// mistyped kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/document.h"
#include "host/document_kinds.h"

namespace planx {

struct PrinterTarget {
  enum class Kind {
    kNone,      // not connected
    kPath,      // a file appended to, or a printer device
    kPipe,      // a program fed on its standard input, one run per print job
    kDocument,  // a file of each print job's pages (JobDocumentPath), e.g. a PDF
    kSpooler,   // the spooler, given the PDF of each print job's pages
  };
  Kind kind = Kind::kNone;
  std::string path;               // kPath, kDocument
  std::vector<std::string> argv;  // kPipe, kSpooler: the program and its arguments
  Paper paper = Paper::kA4;       // kDocument, kSpooler
  // kDocument, kSpooler: the kind of document made of the pages.
  const DocumentKind* document = nullptr;
};

// The target that the option text for `port` (0 to 2) names: a path, "lp:",
// "lp:QUEUE", "pdf:FILE", "|COMMAND" or "none"; "lp-letter:" and
// "pdf-letter:" make Letter pages instead of A4. An empty text takes the
// default: the spooler for port 0 when `lp_found`, otherwise none.
// The kind names are taken in either case: "PDF:x" is "pdf:x".
PrinterTarget ParsePrinterTarget(std::string_view text, int port, bool lp_found);

// False, with `*error` set to one line, when the option text for `port`
// has the form "WORD:..." (a letter, then letters, digits, '-' or '_') and
// WORD names no kind of target: a mistyped kind would otherwise name a
// file. A file whose name has such a form is given as "./WORD:...".
bool CheckPrinterTarget(std::string_view text, int port, std::string* error);

// Why the target that `text` names cannot be printed to, as far as can be
// known before printing (a PDF file without a name, in a folder that does
// not exist or cannot be written, or where a folder stands), or empty when
// nothing speaks against it.
std::string PrinterTargetProblem(std::string_view text);

// True when one of the directories of `path_list` (a PATH value: directories
// separated by ':', an empty one meaning the current directory) holds an
// executable regular file called `name`.
bool ExecutableOnPath(std::string_view name, std::string_view path_list);

}  // namespace planx
