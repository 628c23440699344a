/*
 * Turns the argument list of planx into an Options value, or answers with one line of error text.
 * ParseOptions copies the arguments, lets getopt_long walk them and hands each recognised option
 * to TakeValue or TakeSwitch; what remains becomes the project through TakeProject. A Given record
 * notes beside the Options what was typed, so that CheckTogether can judge the combination after
 * the scan, whatever the order was. PlaceProject works on the drives and the project that
 * ParseOptions stored, so it has to run after it.
 */
#include "host/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "host/printer_port.h"

namespace planx {

// This text is kept in step by hand: a change to kLongOptions, to the port range in ParsePrinter
// or to kBatchPrinterTimeoutSeconds needs the matching change here.
const char kUsage[] =
    "usage: planx [options] [PROJECT]\n"
    "\n"
    "Charts the schedule report PROJECT.PRT (default PROJECT.PRT in the current\n"
    "directory). PROJECT may carry a directory: planx ~/plans/HOUSE. When there\n"
    "is no print file of the whole name, the name is cut the DOS way: eight\n"
    "characters, no extension (planx SCHEDULE_OLD then charts SCHEDULE.PRT).\n"
    "\n"
    "  --drive L=DIR       let drive letter L stand for directory DIR (C=DIR: the\n"
    "                      project's directory, for a PROJECT without one)\n"
    "  --printer N=TARGET  printer port N (0-2): a file or device path (raw\n"
    "                      bytes), lp: or lp:QUEUE (the spooler, given a PDF),\n"
    "                      pdf:FILE, lp-letter:, pdf-letter:FILE (Letter, not\n"
    "                      A4), |COMMAND (raw bytes) or none; each port once\n"
    "  --timeout SECONDS   in a batch run, abort a print when the printer takes\n"
    "                      no byte for this long (default 60; 0: wait for ever)\n"
    "  --mono              monochrome display\n"
    "  --no-mouse          leave the mouse to the terminal (no wheel, no clicks)\n"
    "  --watch             redraw a chart when the print file changes on disk\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"  start the clock at this moment\n"
    "  --batch             run without a terminal; print the final screen\n"
    "  --keys TEXT         keys for a batch run, read as a command file is\n"
    "                      (\\0> is F4, \\0H cursor up)\n"
    "  --ansi              batch output with colours\n"
    "  --html              batch output as one HTML page\n"
    "  --svg               batch output as an SVG picture (its text selectable)\n"
    "  --png               batch output as a PNG picture of 800 x 500 pixels\n"
    "  --export FORMAT     write the activity lines as csv or json, no screen\n"
    "  --output FILE       --export writes FILE (whole or not at all), not\n"
    "                      standard output\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version and the licence\n"
    "  --                  the end of the options: a PROJECT may then begin with -\n"
    "\n"
    "A value may follow its option as the next argument or after '=' (--clock=...),\n"
    "and a long option may be shortened to any beginning that names only it.\n";

std::string VersionText() {
  return std::string("planx ") + PLANX_VERSION +
         "\n"
         "Copyright (c) 2026-2027 the PLANX developers\n"
         "License MIT: the file LICENSE, <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace {

// Writes `*time` only when the whole text has the form and each field is in range, so a refused
// text leaves it as it was.
bool ParseClock(const std::string& text, HostTime* time) {
  int year, month, day, hour, minute, second;
  char tail;
  // The %c at the end catches trailing text: "1987-06-15 08:30:00" fills six fields, while the
  // same text with an "x" behind it fills seven and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &tail) != 6)
    return false;
  // The lower bounds of hour, minute and second matter because %2d also reads a sign: "-1" is two
  // characters and would give an hour of -1.
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
    return false;
  *time = HostTime{year, month, day, hour, minute, second};
  return true;
}

// "L=DIR" with a letter A to Z.
bool ParseDrive(const std::string& text, int* letter, std::string* directory) {
  // At least one character must follow the '=', so "B" and "B=" are both refused. Only the first
  // '=' is looked at, and a directory may contain more of them.
  if (text.size() < 3 || text[1] != '=') return false;
  char c = text[0];
  // Lower-case letters lie 32 above the capitals in ASCII. "b=/tmp/b" thus becomes 'B', which
  // gives letter 1 and directory "/tmp/b".
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (c < 'A' || c > 'Z') return false;
  *letter = c - 'A';
  *directory = text.substr(2);
  return true;
}

// Reads "N=TARGET" by position: "0=pdf:out.pdf" gives port 0 and "pdf:out.pdf". The limit of 0 to
// 2 is what lets TakeValue index Given::printer with the port unchecked. Whether the target makes
// sense is judged later, by PrinterTargetProblem.
bool ParsePrinter(const std::string& text, int* port, std::string* target) {
  if (text.size() < 3 || text[1] != '=' || text[0] < '0' || text[0] > '2') return false;
  *port = text[0] - '0';
  *target = text.substr(2);
  return true;
}

// A project that is not empty is the mark that one was already taken, so the second argument left
// over after the options is refused.
bool TakeProject(const std::string& argument, Options* options, std::string* error) {
  if (!options->project.empty()) {
    *error = "planx: one project only, not also \"" + argument + "\"";
    return false;
  }
  options->project = argument;
  return true;
}

// What getopt_long returns for each option: the letter of those with a short
// form, a number past every character for the others.
enum OptionId : int {
  // These two values must match the letters in kShortOptions: -h and --help then come back from
  // getopt_long as the same id and need one case between them.
  kHelp = 'h',
  kVersion = 'V',
  // The ids from here on count up from 256, so none can be mistaken for an option letter or for
  // the ':' and '?' that getopt_long returns on a refusal.
  kDrive = 256,
  kPrinter,
  kPrinterTimeout,
  kMono,
  kNoMouse,
  kWatch,
  kClock,
  kBatch,
  kKeys,
  kAnsi,
  kHtml,
  kSvg,
  kPng,
  kExport,
  kOutput,
};

// Every long option. getopt_long takes `--name=value` and `--name value`
// for an option with a value, and any unambiguous beginning of a name.
constexpr option kLongOptions[] = {
    {"drive", required_argument, nullptr, kDrive},
    {"printer", required_argument, nullptr, kPrinter},
    {"timeout", required_argument, nullptr, kPrinterTimeout},
    {"mono", no_argument, nullptr, kMono},
    {"no-mouse", no_argument, nullptr, kNoMouse},
    {"watch", no_argument, nullptr, kWatch},
    {"clock", required_argument, nullptr, kClock},
    {"batch", no_argument, nullptr, kBatch},
    {"keys", required_argument, nullptr, kKeys},
    {"ansi", no_argument, nullptr, kAnsi},
    {"html", no_argument, nullptr, kHtml},
    {"svg", no_argument, nullptr, kSvg},
    {"png", no_argument, nullptr, kPng},
    {"export", required_argument, nullptr, kExport},
    {"output", required_argument, nullptr, kOutput},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value its own answer, apart from an
// unknown option.
constexpr char kShortOptions[] = ":hV";

// Finds the table entry by its id, also for -h and -V, whose letters are the ids of --help and
// --version. The loop ends at the entry without a name before comparing its 0, so id 0 gives null;
// RefusalOf relies on that.
const option* OptionWithId(int id) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (o->val == id) return o;
  }
  return nullptr;
}

// The options whose names begin with `typed` ("--pr=x" gives "pr").
std::vector<std::string> NamesBeginningWith(const std::string& typed) {
  std::vector<std::string> names;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    if (std::string(o->name).rfind(typed, 0) == 0) names.push_back(std::string("--") + o->name);
  }
  return names;
}

// The line for what getopt_long refused. `code` is its answer (':' or '?'),
// `argument` the last argument it looked at.
std::string RefusalOf(int code, int refused_id, const std::string& argument) {
  // The refused id is that of a known option when its value is missing or unwanted. The name comes
  // from the table, so a shortened "--vers=2" is reported as --version.
  if (const option* o = OptionWithId(refused_id); o != nullptr) {
    return "planx: --" + std::string(o->name) +
           (code == ':' ? " needs a value" : " takes no value");
  }
  // An id outside the table is an unknown short letter. Naming the letter and not the argument
  // matters in a cluster: "-hx" complains of -x alone.
  if (refused_id != 0) {
    return "planx: unknown option -" + std::string(1, static_cast<char>(refused_id)) +
           " (planx --help lists the options)";
  }
  // Id 0 is left for long names that are unknown or ambiguous, so the argument begins with "--".
  // For "--pr=x" the '=' is at 4, and 4 - 2 = 2 characters give "pr". Without '=' the count stays
  // far larger than the text, and substr stops at its end.
  const std::string typed = argument.substr(2, argument.find('=') - 2);
  const std::vector<std::string> names = NamesBeginningWith(typed);
  // More than one match means an ambiguous beginning: "--h" lists --html and --help, in the order
  // of the table.
  if (names.size() > 1) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return "planx: option --" + typed + " is ambiguous: " + list;
  }
  return "planx: unknown option " + argument + " (planx --help lists the options)";
}

// What the options given together say: false with `*error` set for
// options that exclude each other.
struct Given {
  // These record that an option was typed, which the stored values cannot show: --keys with an
  // empty text or --timeout 60 leaves the Options just as the defaults do. `terminal` stands for
  // --no-mouse or --watch.
  bool keys = false, terminal = false, timeout = false;
  // A form of the batch screen, and whether a different one was also given.
  bool form = false, forms_differ = false;
  // Indexed by port, to refuse a second --printer for the same one.
  bool printer[3] = {false, false, false};
};

// Checks and stores the value of one option. A false answer comes with `*error` set and ends the
// parse; what earlier options stored stays in `*options`.
bool TakeValue(int id, const std::string& text, Options* options, Given* given,
               std::string* error) {
  switch (id) {
    case kKeys:
      options->keys = text;
      given->keys = true;
      return true;
    case kClock: {
      HostTime time;
      if (!ParseClock(text, &time)) {
        *error = "planx: --clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        return false;
      }
      options->system.clock_start = time;
      return true;
    }
    case kDrive: {
      int letter;
      std::string directory;
      if (!ParseDrive(text, &letter, &directory)) {
        *error = "planx: --drive wants L=DIR with a letter A to Z, not \"" + text + "\"";
        return false;
      }
      // A second --drive for the same letter replaces the first, unlike --printer, which refuses a
      // repeated port.
      options->system.drives[letter] = directory;
      return true;
    }
    case kPrinter: {
      int port;
      std::string target;
      if (!ParsePrinter(text, &port, &target)) {
        *error = "planx: --printer wants N=TARGET with a port 0 to 2, not \"" + text + "\"";
        return false;
      }
      // This test comes before the new target is stored, because the message quotes the earlier
      // one from printers[port].
      if (given->printer[port]) {
        *error = "planx: --printer gives port " + std::to_string(port) + " twice: \"" +
                 std::to_string(port) + "=" + options->system.printers[port] + "\" and \"" + text +
                 "\"";
        return false;
      }
      given->printer[port] = true;
      // An empty answer means that there is nothing to object to; otherwise it is the reason shown
      // behind the argument.
      const std::string problem = PrinterTargetProblem(target);
      if (!problem.empty()) {
        *error = "planx: --printer " + text + ": " + problem;
        return false;
      }
      options->system.printers[port] = target;
      return true;
    }
    case kExport: options->export_format = text; return true;
    case kOutput:
      // An empty name would look to CheckTogether as if --output had not been given, so it is
      // refused here.
      if (text.empty()) {
        *error = "planx: --output needs a file name";
        return false;
      }
      options->output = text;
      return true;
    case kPrinterTimeout: {
      char* end = nullptr;
      const long seconds = std::strtol(text.c_str(), &end, 10);
      // strtol accepts an empty text and stops quietly at the first character that is no digit,
      // hence the tests of the text and of `*end`: "5x" leaves `end` at the x. A number too large
      // for a long comes back as LONG_MAX and fails the upper limit, so the cast below does not
      // cut it.
      if (text.empty() || *end != '\0' || text[0] == '-' || seconds > 86400) {
        *error = "planx: --timeout wants whole seconds, 0 to 86400, not \"" + text + "\"";
        return false;
      }
      options->system.printer_timeout_seconds = static_cast<int>(seconds);
      given->timeout = true;
      return true;
    }
  }
  // Each option with a value in kLongOptions has a case above. A new one without a case would end
  // here, refused with an empty message.
  return false;
}

// Remembers a clash instead of reporting it. The first form is not compared with the default
// kText, a repeated --png is no clash, and once --html meets --ansi the mark stays, even if --html
// comes again.
void TakeForm(BatchOutput form, Options* options, Given* given) {
  given->forms_differ = given->forms_differ || (given->form && options->batch_output != form);
  options->batch_output = form;
  given->form = true;
}

void TakeSwitch(int id, Options* options, Given* given) {
  switch (id) {
    case kHelp: options->help = true; break;
    case kVersion: options->version = true; break;
    case kMono: options->mono = true; break;
    case kNoMouse:
      options->mouse = false;
      given->terminal = true;
      break;
    case kWatch:
      options->watch = true;
      given->terminal = true;
      break;
    case kBatch: options->batch = true; break;
    case kAnsi: TakeForm(BatchOutput::kAnsi, options, given); break;
    case kHtml: TakeForm(BatchOutput::kHtml, options, given); break;
    case kSvg: TakeForm(BatchOutput::kSvg, options, given); break;
    case kPng: TakeForm(BatchOutput::kPng, options, given); break;
  }
}

// Judges the finished set of options and reports the first conflict in the order of the tests, so
// --ansi with --html is answered as a clash of forms even when --batch is missing too.
bool CheckTogether(const Options& options, const Given& given, std::string* error) {
  if (given.forms_differ) {
    *error = "planx: --ansi, --html, --svg and --png exclude each other: choose one";
    return false;
  }
  if (given.terminal && options.batch) {
    *error = "planx: --no-mouse and --watch are for a terminal, not --batch";
    return false;
  }
  // The optional is tested for being present, not for its text: an --export with an empty format
  // still counts as given.
  if (options.export_format && (options.batch || given.terminal)) {
    *error = "planx: --export runs without a screen: not with --batch, --no-mouse or --watch";
    return false;
  }
  if (!options.output.empty() && !options.export_format) {
    *error = "planx: --output goes with --export";
    return false;
  }
  if ((given.keys || given.form || given.timeout) && !options.batch) {
    *error = "planx: --keys, --ansi, --html, --svg, --png and --timeout go with --batch";
    return false;
  }
  return true;
}

}  // namespace

// getopt_long keeps its position in global variables (optind, optarg, optopt), so two parses must
// not run at the same time.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  // getopt_long reorders the pointers (the options first, PROJECT after
  // them), never the strings: it is handed copies it may reorder.
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  // getopt_long takes the first entry for the program's name and skips it.
  texts.push_back("planx");
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once `texts` is complete: a later growth of the vector could move
  // the strings and leave the pointers dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  // An argument vector ends with a null pointer by convention; `argc` does not count it.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  // optind 0 starts the scan afresh; opterr 0 leaves the messages to us.
  optind = 0;
  opterr = 0;
  // The default is set before the scan so that --timeout can replace it.
  options->system.printer_timeout_seconds = kBatchPrinterTimeoutSeconds;
  Given given;
  for (;;) {
    const int id = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (id == -1) break;
    if (id == ':' || id == '?') {
      *error = RefusalOf(id, optopt, argv[optind - 1]);
      return false;
    }
    const option* o = OptionWithId(id);
    if (o != nullptr && o->has_arg == required_argument) {
      if (!TakeValue(id, optarg, options, &given, error)) return false;
    } else {
      TakeSwitch(id, options, &given);
    }
  }
  // By now the arguments that are no options stand together from optind on, including those that
  // came before an option, as in "DEMO --mono".
  for (int i = optind; i < argc; ++i) {
    if (!TakeProject(argv[i], options, error)) return false;
  }
  if (!CheckTogether(*options, given, error)) return false;
  // Without --batch a print waits for ever. No typed value is lost here, because CheckTogether has
  // refused --timeout without --batch.
  if (!options->batch) options->system.printer_timeout_seconds = 0;
  return true;
}

void SplitProjectPath(const std::string& project, std::string* directory, std::string* name) {
  // "plans/HOUSE" gives "plans" and "HOUSE", and "a/b/" gives "a/b" and an empty name. A slash at
  // position 0 needs its own case: the part before it is empty, which would mean the current
  // directory and not the root.
  size_t slash = project.find_last_of('/');
  if (slash == std::string::npos) {
    directory->clear();
    *name = project;
    return;
  }
  *directory = slash == 0 ? "/" : project.substr(0, slash);
  *name = project.substr(slash + 1);
}

// The split is stored before the conflict is looked for, so `*name` and the default directory are
// already changed when this returns false.
bool PlaceProject(Options* options, std::string* name, std::string* error) {
  SystemHostOptions& system = options->system;
  SplitProjectPath(options->project, &system.default_directory, name);
  constexpr int kDriveC = 'C' - 'A';
  // Drives are keyed by their distance from 'A', as ParseDrive counts them, so C is 2.
  const auto drive_c = system.drives.find(kDriveC);
  if (drive_c == system.drives.end()) return true;
  if (!system.default_directory.empty()) {
    *error =
        "planx: drive C is the project's directory: give it in PROJECT or as --drive C=DIR, "
        "not both";
    return false;
  }
  system.default_directory = drive_c->second;
  return true;
}

}  // namespace planx
