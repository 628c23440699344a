// planx_bench: measures PLANX against baselines taken in the same run on the
// same files, and prints one Markdown table.
//
//   planx_bench --planx BINARY --files DIR --demo PROJECT [--reps N]
//               [--only printers|cpu]
//
// DIR holds the generated print files S1.PRT, S10.PRT and S100.PRT (1, 10
// and 100 MB) and LVL10K.PRT, LVL100K.PRT (one resource page of 10,000 and
// 100,000 activities); PROJECT is the demo project (a path without ".PRT").
// bench/run.sh makes them and runs this program.
//
// Chart figures are taken in this process: a Planx on a fake host whose
// files live in DIR runs a key script until the keys are used up. The cost
// of one step (a redraw, a scroll step, a rescale) is
//     (time of the script with K extra steps - time of the script without) / K
// with K chosen so that the extra steps take about as long as the script
// without them; both times are medians of N runs, taken alternately. The
// baseline of a file is `wc -l` over it, spawned, median of N runs.
// Whole-process figures (start-up, peak memory, idle CPU) come from children
// started with posix_spawn.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/fake_host.h"
#include "host/keys.h"
#include "shell/planx.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point began) {
  return std::chrono::duration<double>(Clock::now() - began).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Ext(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

// ---------------------------------------------------------------------------
// Child processes
// ---------------------------------------------------------------------------

struct ChildRun {
  bool started = false;
  int exit_code = -1;  // -1 when it did not exit normally
  double seconds = 0;  // from the spawn to the end of the wait
  long max_rss_kb = 0;
  double cpu_seconds = 0;  // user + system time of the child (its rusage)
  std::string output;      // its standard output, when captured
};

// Runs `args` (the program looked up in PATH) with standard input and error
// on /dev/null and standard output captured or on /dev/null; waits for it.
ChildRun Spawn(const std::vector<std::string>& args, bool capture) {
  ChildRun run;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if (capture && pipe(pipe_fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const Clock::time_point began = Clock::now();
  pid_t pid;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(pipe_fds[1]);
    char buffer[4096];
    ssize_t got;
    while (failed == 0 && (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
      run.output.append(buffer, static_cast<size_t>(got));
    close(pipe_fds[0]);
  }
  if (failed != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = SecondsSince(began);
  run.started = true;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.max_rss_kb = usage.ru_maxrss;
  run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return run;
}

// Median wall time of `reps` runs of `args`; negative when one failed.
double MedianSpawnTime(const std::vector<std::string>& args, int reps) {
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    ChildRun run = Spawn(args, false);
    if (!run.started || run.exit_code != 0) return -1;
    times.push_back(run.seconds);
  }
  return Median(times);
}

// ---------------------------------------------------------------------------
// The program in this process
// ---------------------------------------------------------------------------

// The fake host, keeping only the last screen shown, so that a script of
// thousands of redraws does not collect thousands of screens. It notes when
// the program asks for the first key of the measured steps (everything
// before it has been done and shown) and when it asks for a key after the
// last one (the steps have been done and shown).
class BenchHost : public planx::FakeHost {
 public:
  BenchHost(std::string dir, size_t step_bytes)
      : FakeHost(std::move(dir)), step_bytes_(step_bytes) {}

  int ReadKeyByte() override {
    if (!steps_began_ && KeysLeft() == step_bytes_) {
      steps_began_ = true;
      began_ = Clock::now();
    }
    if (!steps_ended_ && KeysLeft() == 0) {
      steps_ended_ = true;
      ended_ = Clock::now();
    }
    return FakeHost::ReadKeyByte();
  }
  void Show(const planx::Cell* cells, const planx::CursorState&) override {
    if (input_ended) return;  // the screen shown when the keys ran out stays
    std::copy(cells, cells + planx::kVisibleCells, shown_.begin());
  }

  std::string ShownRow(int row) const {
    std::string text;
    for (int column = 0; column < planx::kScreenColumns; ++column)
      text.push_back(static_cast<char>(shown_[row * planx::kScreenColumns + column].ch));
    return text;
  }
  // Seconds from the first step's key to the end of the last step; negative
  // when the program did not get that far.
  double StepSeconds() const {
    if (!steps_began_ || !steps_ended_) return -1;
    return std::chrono::duration<double>(ended_ - began_).count();
  }

 private:
  const size_t step_bytes_;
  bool steps_began_ = false, steps_ended_ = false;
  Clock::time_point began_, ended_;
  std::array<planx::Cell, planx::kVisibleCells> shown_{};
};

struct ScriptRun {
  double step_seconds;     // the time of the steps after the base script
  std::string row1, row2;  // the last screen's rows 1 and 2
};

// Runs the program on `project` in `dir` with the key bytes `base`, then
// `steps` (both may be empty).
ScriptRun RunScript(const std::string& dir, const std::string& project, const std::string& base,
                    const std::string& steps = "") {
  BenchHost host(dir, steps.size());
  host.Type(base + steps);
  planx::Planx program(host);
  program.Run(project);
  return ScriptRun{host.StepSeconds(), host.ShownRow(1), host.ShownRow(2)};
}

// What the chart measurements need to know of a file.
struct Subject {
  std::string dir, project;
};

// A step: its keys, and at most how many of them the data has room for.
struct Step {
  std::string keys;
  int max_steps;
};

struct StepCost {
  double seconds = -1;  // per step; negative when it could not be measured
  int steps = 0;        // K
};

// The cost of one `step` after the script `base`: the time of the K steps,
// measured from the program's request for the first of their keys to its
// request for a key after the last, divided by K; the median of `reps` runs.
// That is the time of a run with K extra steps less the time of the same
// run without them, taken inside one run, so that the noise of the base
// script (a scan of 100 MB, say) does not swamp steps of microseconds.
StepCost MeasureStep(const Subject& subject, const std::string& base, const Step& step, int reps) {
  auto steps_of = [&](int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += step.keys;
    return keys;
  };
  // A pilot of 4 steps sizes K so that the steps take about 50 ms in all.
  constexpr int kPilotSteps = 4;
  constexpr double kTargetSeconds = 0.05;
  const double pilot =
      RunScript(subject.dir, subject.project, base, steps_of(kPilotSteps)).step_seconds;
  StepCost cost;
  if (pilot < 0) return cost;
  const double per_step = std::max(pilot / kPilotSteps, 1e-7);
  const double fewest = std::min(kPilotSteps, step.max_steps);
  cost.steps = static_cast<int>(
      std::clamp(std::ceil(kTargetSeconds / per_step), fewest, double(step.max_steps)));
  const std::string keys = steps_of(cost.steps);
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    const double seconds = RunScript(subject.dir, subject.project, base, keys).step_seconds;
    if (seconds < 0) return cost;
    times.push_back(seconds / cost.steps);
  }
  cost.seconds = Median(times);
  return cost;
}

// ---------------------------------------------------------------------------
// The charts
// ---------------------------------------------------------------------------

struct Chart {
  const char* name;
  int key;
  const char* title;  // row 1 from column 0 once the chart is on the screen
  bool asks_for_job;
};

const Chart kCharts[] = {
    {"F4 summary", planx::key::kF4, "PROJECT    : ", false},
    {"F5 allocation", planx::key::kF5, "RESOURCE ALLOCATION FOR PROJECT: ", false},
    {"F6 level", planx::key::kF6, "RESOURCE LEVEL FOR PROJECT: ", false},
    {"F7 job", planx::key::kF7, "NAME       : ", true},
};

const Chart& ChartOf(int key) {
  for (const Chart& chart : kCharts)
    if (chart.key == key) return chart;
  return kCharts[0];
}

// Job pages with at least this many activity lines leave room for the
// scroll steps measured on the job chart.
constexpr int kLongJob = 100;

bool IsDateText(const std::string& line) {
  if (line.size() < 8 || line[2] != '/' || line[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (line[i] < '0' || line[i] > '9') return false;
  return true;
}

// The job charted on F7 in a generated file: the job number ("J" and six
// digits, the start of a page heading) of the last job page with at least
// kLongJob activity lines, so that the search reads nearly the whole file;
// the last job page when none is that long; empty when there is none.
std::string JobToChart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line, job, last_job, last_long_job;
  int activities = 0;
  auto end_page = [&]() {
    if (!job.empty() && activities >= kLongJob) last_long_job = job;
  };
  for (bool first = true; std::getline(in, line, '\n'); first = false) {
    const bool heading = first || (!line.empty() && line[0] == '\f');
    if (!heading) {
      activities += IsDateText(line);
      continue;
    }
    end_page();
    const size_t at = first ? 0 : 1;
    job = line.size() >= at + 7 && line[at] == 'J' ? line.substr(at, 7) : "";
    if (!job.empty()) last_job = job;
    activities = 0;
  }
  end_page();
  return last_long_job.empty() ? last_job : last_long_job;
}

// The keys from the sign-on prompt into `chart`, with the job selected.
std::string EntryKeys(const Chart& chart, const std::string& job) {
  std::string keys = "x" + Ext(chart.key);
  if (chart.asks_for_job) keys += job + "\r";
  return keys;
}

// True when the keys of `chart` bring its frame up on the screen (a key
// that is not wired in yet leaves the help frame there).
bool ChartShown(const Subject& subject, const Chart& chart, const std::string& job) {
  ScriptRun run = RunScript(subject.dir, subject.project, EntryKeys(chart, job));
  if (run.row1.rfind(chart.title, 0) != 0) return false;
  if (chart.asks_for_job)
    return run.row1.find("ENTER A NAME") == std::string::npos &&
           run.row2.rfind("GRAPH START: ", 0) == 0;
  return true;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

struct TableRow {
  std::string measurement, value, baseline, ratio, verdict;
};

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Duration(double seconds) {
  if (seconds < 0) return "failed";
  if (seconds < 1e-3) return Format("%.1f us", seconds * 1e6);
  if (seconds < 1) return Format("%.2f ms", seconds * 1e3);
  return Format("%.3f s", seconds);
}

std::string Ratio(double value, double baseline) {
  if (value < 0 || baseline <= 0) return "-";
  return Format("%.2f x", value / baseline);
}

std::string Verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

void PrintTable(const std::vector<TableRow>& rows) {
  std::printf("| measurement | value | baseline | ratio | bound |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const TableRow& row : rows)
    std::printf("| %s | %s | %s | %s | %s |\n", row.measurement.c_str(), row.value.c_str(),
                row.baseline.c_str(), row.ratio.c_str(), row.verdict.c_str());
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// The measurements
// ---------------------------------------------------------------------------

struct Config {
  std::string planx, files, demo;
  int reps = 5;
};

std::string PathOf(const Config& config, const std::string& project) {
  return config.files + "/" + project + ".PRT";
}

// Home puts the scroll offset to 0 and redraws; Down scrolls one row (at most
// 64, which every chart's data holds); "+" goes one scale finer (at most 8
// times, so that most of them change the scale).
const Step kRedraw{Ext(planx::key::kHome), 2000};
const Step kDown{Ext(planx::key::kDown), 64};
const Step kFiner{"+", 8};
constexpr int kMaxEntries = 50;

constexpr double kRedrawBound = 3.0;    // a 100 MB redraw within 3 x wc -l
constexpr double kLevelBound = 0.5;     // seconds for the level chart of 100,000
constexpr long kMemoryMarginKb = 1024;  // peak memory the same within 1 MB
constexpr double kIdleBound = 1.0;      // per cent of one CPU
constexpr int kIdleSeconds = 10;
constexpr double kWakeUpBound = 1.5;  // a second, over all threads

struct SizedFile {
  const char* project;
  const char* label;
};

const SizedFile kSizes[] = {{"S1", "1 MB"}, {"S10", "10 MB"}, {"S100", "100 MB"}};

void Progress(const std::string& text) { std::fprintf(stderr, "planx_bench: %s\n", text.c_str()); }

TableRow NotWired(const std::string& measurement) {
  return TableRow{measurement, "n/a", "-", "-", "n/a"};
}

// 1 and 2: redraws of every chart on the three sizes; on the largest also
// the entry, a scroll step and a rescale.
void MeasureCharts(const Config& config, std::vector<TableRow>* table) {
  for (const SizedFile& size : kSizes) {
    const Subject subject{config.files, size.project};
    const std::string path = PathOf(config, size.project);
    const double wc = MedianSpawnTime({"wc", "-l", path}, config.reps);
    const std::string job = JobToChart(path);
    const bool largest = std::strcmp(size.project, "S100") == 0;
    table->push_back({std::string("wc -l, ") + size.label, Duration(wc), "-", "-", ""});
    for (const Chart& chart : kCharts) {
      const std::string label = std::string(chart.name) + ", " + size.label;
      if (!ChartShown(subject, chart, job)) {
        table->push_back(NotWired(label + ": redraw"));
        continue;
      }
      const std::string entry = EntryKeys(chart, job);
      Progress(label + ": redraw");
      const StepCost redraw = MeasureStep(subject, entry, kRedraw, config.reps);
      std::string verdict;
      if (largest) verdict = Verdict(redraw.seconds >= 0 && redraw.seconds <= kRedrawBound * wc);
      table->push_back({label + ": redraw (Home, K=" + std::to_string(redraw.steps) + ")",
                        Duration(redraw.seconds), Duration(wc), Ratio(redraw.seconds, wc),
                        verdict});
      if (!largest) continue;
      // Entering again by the chart's own key: the scan (for the job chart the
      // search) and the first drawing.
      const StepCost enter =
          MeasureStep(subject, entry, Step{entry.substr(1), kMaxEntries}, config.reps);
      table->push_back({label + ": enter (scan + first draw" +
                            std::string(chart.asks_for_job ? ", search for " + job : "") + ")",
                        Duration(enter.seconds), Duration(wc), Ratio(enter.seconds, wc), ""});
      Progress(label + ": Down, +");
      const StepCost down = MeasureStep(subject, entry, kDown, config.reps);
      table->push_back({label + ": scroll step (Down, K=" + std::to_string(down.steps) + ")",
                        Duration(down.seconds), Duration(wc), Ratio(down.seconds, wc), ""});
      const StepCost finer = MeasureStep(subject, entry, kFiner, config.reps);
      table->push_back({label + ": rescale (+, K=" + std::to_string(finer.steps) + ")",
                        Duration(finer.seconds), Duration(wc), Ratio(finer.seconds, wc), ""});
    }
  }
}

// Whole-process runs on the 100 MB file: `planx --batch --keys KEYS`,
// spawned, wall time, median of `reps`, with the command file removed
// before each run (the program creates an empty one, whose replay would
// come into the time).
double BatchRunTime(const Config& config, const std::string& keys, int reps,
                    const std::vector<std::string>& options = {}) {
  const std::string project = config.files + "/S100";
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    std::remove((project + ".GKB").c_str());
    std::vector<std::string> args{config.planx, "--batch"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--keys", keys, project});
    ChildRun run = Spawn(args, false);
    if (!run.started || run.exit_code != 0) return -1;
    times.push_back(run.seconds);
  }
  std::remove((project + ".GKB").c_str());
  return Median(times);
}

constexpr double kEntryBound = 1.5;     // entering a chart, whole process, x wc -l
constexpr double kReentryBound = 0.1;   // entering it again on the unchanged file
constexpr double kPrintoutBound = 3.0;  // the whole summary printed to a file

// 2a: entering each chart in a whole batch run (start-up, the scan, the first
// drawing, the exit), entering it again, and the summary printed to a file.
void MeasureWholeProcess(const Config& config, std::vector<TableRow>* table) {
  const std::string path = PathOf(config, "S100");
  const double wc = MedianSpawnTime({"wc", "-l", path}, config.reps);
  const std::string job = JobToChart(path);
  table->push_back(
      {"wc -l, 100 MB (baseline of the whole-process runs)", Duration(wc), "-", "-", ""});
  struct Entry {
    std::string name;
    std::string keys;  // written as in a command file: "\0>" is F4
  };
  const Entry kEntries[] = {{"F4 summary", "\\0>"},
                            {"F5 allocation", "\\0?"},
                            {"F6 level", "\\0@"},
                            {"F7 job, search for " + job, "\\0A" + job + "\r"}};
  // Entering again is measured over kReentries entries after the first, so
  // that the noise of the two whole runs falls on many entries.
  constexpr int kReentries = 10;
  for (const Entry& entry : kEntries) {
    Progress(entry.name + ": whole process");
    const std::string once = "x" + entry.keys;
    std::string again_keys = once;
    for (int i = 0; i < kReentries; ++i) again_keys += entry.keys;
    const double enter = BatchRunTime(config, once, config.reps);
    const double again = BatchRunTime(config, again_keys, config.reps);
    const double reentry =
        enter >= 0 && again >= 0 ? std::max(again - enter, 0.0) / kReentries : -1;
    table->push_back({entry.name + ", 100 MB: enter, whole process (batch run)", Duration(enter),
                      Duration(wc), Ratio(enter, wc),
                      Verdict(enter >= 0 && enter <= kEntryBound * wc) + " (1.5 x)"});
    table->push_back(
        {entry.name +
             ", 100 MB: enter again (a run with 10 more entries less the first, per entry)",
         Duration(reentry), Duration(wc), Ratio(reentry, wc),
         Verdict(reentry >= 0 && reentry <= kReentryBound * wc) + " (0.1 x)"});
  }
  Progress("summary printout to a file");
  const std::string printed = config.files + "/PRINTED.TXT";
  std::remove(printed.c_str());
  const double printout =
      BatchRunTime(config, "x\\0>\\0<", config.reps, {"--printer", "0=" + printed});
  std::remove(printed.c_str());
  table->push_back({"F4 summary, 100 MB: whole summary printed to a file (F4, F2), whole process",
                    Duration(printout), Duration(wc), Ratio(printout, wc),
                    Verdict(printout >= 0 && printout <= kPrintoutBound * wc) + " (3 x)"});
}

constexpr double kPdfJobsBound = 1.5;  // k jobs within 1.5 x k single jobs
constexpr int kPdfJobCounts[] = {1, 2, 4, 8, 16};

// 2b: the summary of 10 MB (69 pages) printed k times to pdf:FILE in one
// batch run, against k runs that print it once: the time grows with the
// jobs, not with their square, and the peak memory does not grow with the
// pages printed: 16 jobs (1,104 pages) against 2 (138 pages). The first
// jobs of a run fill cairo's and the printout's caches (a few hundred KB,
// settled by 8 jobs), which is why 2 jobs and not 1 are the baseline.
// Median of `reps` runs each; the files are removed after every run.
void MeasurePdfJobs(const Config& config, std::vector<TableRow>* table) {
  const std::string project = config.files + "/S10";
  const std::string pdf = config.files + "/BENCH.pdf";
  double single = -1;
  long two_jobs_kb = -1;
  for (const int jobs : kPdfJobCounts) {
    Progress("summary printed to a PDF, " + std::to_string(jobs) + " jobs");
    std::string keys = "x\\0>";
    // Home before each F2: the printout runs from the top of the chart.
    for (int i = 0; i < jobs; ++i) keys += "\\0G\\0<";
    std::vector<double> times, peaks;
    for (int rep = 0; rep < config.reps; ++rep) {
      std::remove((project + ".GKB").c_str());
      const ChildRun run = Spawn(
          {config.planx, "--batch", "--printer", "0=pdf:" + pdf, "--keys", keys, project}, false);
      const bool made = access(pdf.c_str(), R_OK) == 0;
      for (int job = 1; job <= jobs; ++job) {
        std::remove((config.files + "/BENCH" + (job == 1 ? "" : "-" + std::to_string(job)) + ".pdf")
                        .c_str());
      }
      if (!run.started || run.exit_code != 0 || !made) break;
      times.push_back(run.seconds);
      peaks.push_back(static_cast<double>(run.max_rss_kb));
    }
    // The median peak: the read-ahead threads of the printout make single
    // runs differ by a few hundred KB.
    const long peak_kb = peaks.empty() ? 0 : static_cast<long>(Median(peaks));
    const double seconds = times.size() == static_cast<size_t>(config.reps) ? Median(times) : -1;
    if (jobs == 1) single = seconds;
    if (jobs == 2) two_jobs_kb = peak_kb;
    const std::string label = "F4 summary, 10 MB (69 pages) printed to pdf:FILE, " +
                              std::to_string(jobs) + (jobs == 1 ? " job" : " jobs");
    const double baseline = single >= 0 ? single * jobs : -1;
    table->push_back(
        {label + ", whole process", Duration(seconds),
         Duration(baseline) + " (" + std::to_string(jobs) + " x 1 job)", Ratio(seconds, baseline),
         jobs == 1 ? ""
                   : Verdict(seconds >= 0 && seconds <= kPdfJobsBound * baseline) + " (1.5 x)"});
    if (jobs == kPdfJobCounts[std::size(kPdfJobCounts) - 1]) {
      table->push_back(
          {label + ": peak memory (max RSS)", std::to_string(peak_kb) + " KB",
           std::to_string(two_jobs_kb) + " KB (2 jobs)",
           Format("%.3f x",
                  static_cast<double>(peak_kb) / static_cast<double>(std::max(two_jobs_kb, 1L))),
           Verdict(seconds >= 0 && peak_kb - two_jobs_kb <= kMemoryMarginKb) + " (within 1 MB)"});
    }
  }
  std::remove((project + ".GKB").c_str());
}

// One batch run of `keys` on `project` with `options`, after `remove` (the
// printout of the run before) and the command file are deleted: its wall
// time, or -1 when it failed.
double TimedBatchRun(const Config& config, const std::string& project,
                     const std::vector<std::string>& options, const std::string& keys,
                     const std::string& remove) {
  std::remove(remove.c_str());
  std::remove((project + ".GKB").c_str());
  std::vector<std::string> args{config.planx, "--batch"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--keys", keys, project});
  const ChildRun run = Spawn(args, false);
  std::remove(remove.c_str());
  return run.started && run.exit_code == 0 ? run.seconds : -1;
}

// 7: the printer ports against a file port, whole process, runs of each
// taken alternately: the whole 100 MB summary to a device and into the
// disk unit's NAME.GPT; and the cost of a pipe printer's job (its program
// started, fed and waited for) over the same jobs to a file, against
// starting that program alone.
void MeasurePrinters(const Config& config, std::vector<TableRow>* table) {
  const std::string big = config.files + "/S100";
  const std::string file = config.files + "/PRINTED.TXT";
  const std::vector<std::string> to_file{"--printer", "0=" + file};
  std::vector<double> file_times, device_times, disk_times;
  Progress("summary printout to a device and to the disk unit");
  for (int i = 0; i < config.reps; ++i) {
    file_times.push_back(TimedBatchRun(config, big, to_file, "x\\0>\\0<", file));
    device_times.push_back(
        TimedBatchRun(config, big, {"--printer", "0=/dev/null"}, "x\\0>\\0<", ""));
    disk_times.push_back(TimedBatchRun(config, big, {}, "x\\0DODC\\0>\\0<", big + ".GPT"));
  }
  const auto failed = [](const std::vector<double>& times) {
    return std::any_of(times.begin(), times.end(), [](double t) { return t < 0; });
  };
  const double to_a_file = failed(file_times) ? -1 : Median(file_times);
  const double device = failed(device_times) ? -1 : Median(device_times);
  const double disk = failed(disk_times) ? -1 : Median(disk_times);
  table->push_back(
      {"F4 summary, 100 MB: whole summary printed to a device (/dev/null), whole process",
       Duration(device), Duration(to_a_file) + " (to a file)", Ratio(device, to_a_file),
       Verdict(device >= 0 && to_a_file > 0 && device <= 3.0 * to_a_file) + " (3 x)"});
  table->push_back({"F4 summary, 100 MB: whole summary into NAME.GPT (F10 O DC), whole process",
                    Duration(disk), Duration(to_a_file) + " (to a file)", Ratio(disk, to_a_file),
                    Verdict(disk >= 0 && to_a_file > 0 && disk <= 1.5 * to_a_file) + " (1.5 x)"});

  Progress("pipe printer jobs");
  constexpr int kJobs = 40;
  std::string keys = "x\\0>";
  for (int i = 0; i < kJobs; ++i) keys += "\\0<";
  const std::string command = "cat >/dev/null";
  std::vector<double> pipe_costs, starts;
  for (int i = 0; i < config.reps; ++i) {
    const double files = TimedBatchRun(config, config.demo, to_file, keys, file);
    const double pipes =
        TimedBatchRun(config, config.demo, {"--printer", "0=|" + command}, keys, "");
    pipe_costs.push_back(files < 0 || pipes < 0 ? -1 : std::max(pipes - files, 0.0) / kJobs);
    starts.push_back(MedianSpawnTime({"/bin/sh", "-c", command}, 5));
  }
  const double per_job = failed(pipe_costs) ? -1 : Median(pipe_costs);
  const double start = failed(starts) ? -1 : Median(starts);
  table->push_back({"pipe printer (" + command +
                        "): a job of the DEMO chart less the same to a file (" +
                        std::to_string(kJobs) + " jobs a run), per job",
                    Duration(per_job), Duration(start) + " (sh -c '" + command + "' alone)",
                    Ratio(per_job, start),
                    Verdict(per_job >= 0 && start > 0 && per_job <= 3.0 * start) + " (3 x)"});
}

// 3: the level sweep on one large resource page.
void MeasureLevel(const Config& config, std::vector<TableRow>* table) {
  const Chart& level = ChartOf(planx::key::kF6);
  const SizedFile kLevelFiles[] = {{"LVL10K", "10,000 activities"},
                                   {"LVL100K", "100,000 activities"}};
  for (const SizedFile& file : kLevelFiles) {
    const Subject subject{config.files, file.project};
    const bool bounded = std::strcmp(file.project, "LVL100K") == 0;
    const std::string label = std::string("F6 level, ") + file.label;
    if (!ChartShown(subject, level, "")) {
      table->push_back(NotWired(label + ": one draw"));
      continue;
    }
    Progress(label);
    const double wc = MedianSpawnTime({"wc", "-l", PathOf(config, file.project)}, config.reps);
    const StepCost draw = MeasureStep(subject, EntryKeys(level, ""), kRedraw, config.reps);
    std::string verdict;
    if (bounded) verdict = Verdict(draw.seconds >= 0 && draw.seconds < kLevelBound) + " (< 0.5 s)";
    table->push_back({label + ": one draw (Home, K=" + std::to_string(draw.steps) + ")",
                      Duration(draw.seconds), Duration(wc), Ratio(draw.seconds, wc), verdict});
    const StepCost enter =
        MeasureStep(subject, EntryKeys(level, ""), Step{Ext(level.key), kMaxEntries}, config.reps);
    table->push_back({label + ": enter (scan + first draw)", Duration(enter.seconds), Duration(wc),
                      Ratio(enter.seconds, wc), ""});
  }
}

// 4: the whole process up to the sign-on screen.
void MeasureStartUp(const Config& config, std::vector<TableRow>* table) {
  Progress("start-up");
  const int reps = std::max(config.reps, 21);
  const double planx = MedianSpawnTime({config.planx, "--batch", config.demo}, reps);
  const double truth = MedianSpawnTime({"/bin/true"}, reps);
  table->push_back({"start-up to the sign-on screen (planx --batch DEMO)", Duration(planx),
                    Duration(truth) + " (/bin/true)", Ratio(planx, truth), ""});
}

// 5: peak memory of a batch run through every chart, by file size.
void MeasureMemory(const Config& config, std::vector<TableRow>* table) {
  Progress("peak memory");
  long first_kb = -1;
  for (const SizedFile& size : kSizes) {
    const std::string path = PathOf(config, size.project);
    // F4, F5, F6, F7 with the last job, each followed by Home; keys written
    // as in a command file ("\0" and the scan code).
    const std::string keys = "x\\0>\\0G\\0?\\0G\\0@\\0G\\0A" + JobToChart(path) + "\r\\0G";
    std::vector<long> peaks;
    for (int i = 0; i < 3; ++i) {
      ChildRun run = Spawn(
          {config.planx, "--batch", "--keys", keys, config.files + "/" + size.project}, false);
      if (!run.started) break;
      peaks.push_back(run.max_rss_kb);
    }
    if (peaks.empty()) {
      table->push_back({std::string("peak memory, ") + size.label, "failed", "-", "-", "FAIL"});
      continue;
    }
    const long peak = *std::max_element(peaks.begin(), peaks.end());
    if (first_kb < 0) first_kb = peak;
    TableRow row{std::string("peak memory (max RSS, batch run of F4-F7), ") + size.label,
                 std::to_string(peak) + " KB", "-", "-", ""};
    if (&size != &kSizes[0]) {
      row.baseline = std::to_string(first_kb) + " KB (1 MB)";
      row.ratio = Format("%.3f x", static_cast<double>(peak) / static_cast<double>(first_kb));
      row.verdict = Verdict(std::labs(peak - first_kb) <= kMemoryMarginKb) + " (within 1 MB)";
    }
    table->push_back(row);
  }
}

constexpr double kExportBound = 5.0;  // an export of the 100 MB report, to /dev/null
constexpr long kExportMemoryKb = 32 * 1024;

// 6: planx --export of the 100 MB report, whole process, standard output on
// /dev/null: its time against wc -l of the same file, and its peak memory.
void MeasureExport(const Config& config, std::vector<TableRow>* table) {
  const std::string path = PathOf(config, "S100");
  const double wc = MedianSpawnTime({"wc", "-l", path}, config.reps);
  for (const char* format : {"csv", "json"}) {
    Progress(std::string("export as ") + format);
    const std::vector<std::string> args = {config.planx, "--export", format,
                                           config.files + "/S100"};
    const double seconds = MedianSpawnTime(args, config.reps);
    const std::string label = std::string("--export ") + format + ", 100 MB";
    table->push_back({label + ": whole process, to /dev/null", Duration(seconds), Duration(wc),
                      Ratio(seconds, wc),
                      Verdict(seconds >= 0 && seconds <= kExportBound * wc) + " (5 x)"});
    const ChildRun run = Spawn(args, false);
    const bool ran = run.started && run.exit_code == 0;
    table->push_back({label + ": peak memory (max RSS)",
                      ran ? std::to_string(run.max_rss_kb) + " KB" : "failed", "-", "-",
                      Verdict(ran && run.max_rss_kb < kExportMemoryKb) + " (< 32 MB)"});
  }
}

// utime + stime of a process in clock ticks; negative when it is gone.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return -1;
  // Fields after the command: state (3) ... utime (14), stime (15).
  std::vector<std::string> fields;
  size_t at = paren + 2;
  while (at < stat.size() && fields.size() < 13) {
    size_t end = stat.find(' ', at);
    if (end == std::string::npos) end = stat.size();
    fields.push_back(stat.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() < 13) return -1;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

// A tmux server of its own, on a socket in `dir`.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& dir) : socket_(dir + "/tmux-bench.sock") {}
  ~TmuxSession() {
    Run({"kill-server"});
    unlink(socket_.c_str());
  }

  ChildRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", socket_});
    return Spawn(args, true);
  }
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Run({"capture-pane", "-p", "-t", "bench"}).output.find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

// Starts planx on the demo in `tmux` (exec all the way down, so that the
// pane's process is planx itself) with `options`, types `keys` and waits for
// `shown`. The pid of planx, or 0 when it did not get there.
pid_t StartIdle(const Config& config, TmuxSession& tmux, const std::string& options,
                const std::string& keys, const std::string& shown) {
  const std::string command = "exec env LANG=C.UTF-8 TERM=screen-256color '" + config.planx + "' " +
                              options + " '" + config.demo + "'";
  ChildRun started =
      tmux.Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", "bench", command});
  bool ok = started.started && started.exit_code == 0 && tmux.WaitFor("Press any key");
  if (ok) {
    std::vector<std::string> send = {"send-keys", "-t", "bench"};
    for (size_t at = 0; at < keys.size();) {
      const size_t end = std::min(keys.find(' ', at), keys.size());
      send.push_back(keys.substr(at, end - at));
      at = end + 1;
    }
    tmux.Run(send);
    ok = tmux.WaitFor(shown);
  }
  const std::string pane = tmux.Run({"list-panes", "-t", "bench", "-F", "#{pane_pid}"}).output;
  const pid_t pid = static_cast<pid_t>(std::atol(pane.c_str()));
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return ok && pid > 0 && name == "planx" ? pid : 0;
}

// 6: CPU used while the help frame waits for a key in a real terminal.
void MeasureIdle(const Config& config, std::vector<TableRow>* table) {
  Progress("idle CPU (10 s)");
  const std::string label = "CPU while idle at the help frame, 10 s in tmux 80x25";
  TmuxSession tmux(config.files);
  const pid_t pid = StartIdle(config, tmux, "", "x", "H E L P");
  const long before = pid != 0 ? CpuTicks(pid) : -1;
  const Clock::time_point began = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const long after = before >= 0 ? CpuTicks(pid) : -1;
  const double wall = SecondsSince(began);
  if (before < 0 || after < 0 || !tmux.WaitFor("H E L P")) {
    table->push_back({label, "failed", "-", "-", "FAIL"});
    return;
  }
  const double percent = 100.0 * static_cast<double>(after - before) /
                         static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
  table->push_back(
      {label, Format("%.2f %%", percent), "-", "-", Verdict(percent < kIdleBound) + " (< 1 %)"});
}

// The context switches of every thread of `pid`, voluntary and not: each
// is a wake-up. Negative when the process is gone.
long ContextSwitches(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return -1;
  long count = 0;
  bool found = false;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        count += std::atol(line.c_str() + line.find(':') + 1);
        found = true;
      }
    }
  }
  closedir(folder);
  return found ? count : -1;
}

// 7: wake-ups while a chart waits for a key, with and without --watch.
void MeasureWakeUps(const Config& config, std::vector<TableRow>* table) {
  for (const char* option : {"", "--watch"}) {
    Progress(std::string("idle wake-ups") + (*option ? " " : "") + option + " (10 s)");
    const std::string label = std::string("wake-ups a second idle at the project chart") +
                              (*option ? " with --watch" : "") + ", 10 s in tmux 80x25";
    TmuxSession tmux(config.files);
    const pid_t pid = StartIdle(config, tmux, option, "x F4", "SCALE:");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = pid != 0 ? ContextSwitches(pid) : -1;
    const Clock::time_point began = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const long after = before >= 0 ? ContextSwitches(pid) : -1;
    const double wall = SecondsSince(began);
    if (before < 0 || after < 0 || !tmux.WaitFor("SCALE:")) {
      table->push_back({label, "failed", "-", "-", "FAIL"});
      continue;
    }
    const double rate = static_cast<double>(after - before) / wall;
    table->push_back(
        {label, Format("%.2f", rate), "-", "-", Verdict(rate <= kWakeUpBound) + " (<= 1.5)"});
  }
}

// ---------------------------------------------------------------------------
// Redraws deep in a long summary; CPU time of whole runs
// ---------------------------------------------------------------------------

constexpr double kDeepRedrawBound = 0.01;   // a redraw near the end, x wc -l (wall)
constexpr double kEntryCpuBound = 1.5;      // F4 entry, CPU x wc -l CPU
constexpr double kPrintoutCpuBound = 3.0;   // the whole summary printed, CPU x wc -l CPU
constexpr double kPrintoutWallBound = 1.5;  // the same, wall x wc -l wall

// The page rows of the summary: the pages of the file (a form feed,
// backslash or 02h ends one).
long PagesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  long pages = 1;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      pages += buffer[i] == '\f' || buffer[i] == '\\' || buffer[i] == '\x02';
  }
  return pages;
}

// The file must have settled (no change for the host's settle time, 2.5 s)
// for the chart to keep what it read.
void WaitUntilSettled(const std::string& path) {
  namespace fs = std::filesystem;
  const auto age = fs::file_time_type::clock::now() - fs::last_write_time(path);
  const auto wanted = std::chrono::seconds(3);
  if (age < wanted) std::this_thread::sleep_for(wanted - age);
}

// Up on the summary from 40 rows above its last: a redraw near the end of
// the chart, against 0.01 x wc -l.
void MeasureDeepRedraws(const Config& config, std::vector<TableRow>* table) {
  const SizedFile kDeepSizes[] = {{"S16", "16 MB"}, {"S100", "100 MB"}};
  const Chart& summary = ChartOf(planx::key::kF4);
  for (const SizedFile& size : kDeepSizes) {
    const Subject subject{config.files, size.project};
    const std::string path = PathOf(config, size.project);
    const std::string label = std::string("F4 summary, ") + size.label;
    if (!ChartShown(subject, summary, "")) {
      table->push_back(NotWired(label + ": redraw near the end"));
      continue;
    }
    WaitUntilSettled(path);
    const double wc = MedianSpawnTime({"wc", "-l", path}, config.reps);
    const long rows = PagesOf(path);
    std::string base = EntryKeys(summary, "");
    for (long i = 0; i + 40 < rows; ++i) base += Ext(planx::key::kDown);
    Progress(label + ": Up near the end (row " + std::to_string(rows - 40) + ")");
    const int room = static_cast<int>(std::min<long>(2000, rows / 8));
    const StepCost up = MeasureStep(subject, base, Step{Ext(planx::key::kUp), room}, config.reps);
    table->push_back(
        {label + ": redraw near the end (Up from row " + std::to_string(rows - 40) + " of " +
             std::to_string(rows) + ", K=" + std::to_string(up.steps) + ")",
         Duration(up.seconds), Duration(wc), Ratio(up.seconds, wc),
         Verdict(up.seconds >= 0 && up.seconds <= kDeepRedrawBound * wc) + " (0.01 x)"});
    // "+" then "-": two redraws, each under a scale of its own, so that no
    // row drawn before serves.
    const StepCost rescale = MeasureStep(subject, base, Step{"+-", 2000}, config.reps);
    const double per_redraw = rescale.seconds >= 0 ? rescale.seconds / 2 : -1;
    table->push_back(
        {label + ": redraw near the end under another scale (+ and -, per redraw, K=" +
             std::to_string(rescale.steps) + ")",
         Duration(per_redraw), Duration(wc), Ratio(per_redraw, wc),
         Verdict(per_redraw >= 0 && per_redraw <= kDeepRedrawBound * wc) + " (0.01 x)"});
  }
}

struct RunUsage {
  double wall = -1, cpu = -1;  // medians; negative when a run failed
};

// Medians of the wall and CPU time of `reps` runs of `args`; `before` runs
// before each.
RunUsage MedianUsage(const std::vector<std::string>& args, int reps,
                     const std::function<void()>& before = nullptr) {
  std::vector<double> walls, cpus;
  for (int i = 0; i < reps; ++i) {
    if (before) before();
    const ChildRun run = Spawn(args, false);
    if (!run.started || run.exit_code != 0) return RunUsage{};
    walls.push_back(run.seconds);
    cpus.push_back(run.cpu_seconds);
  }
  return RunUsage{Median(walls), Median(cpus)};
}

// The runs of the CPU-time rows on the 100 MB report: wc -l, the F4 entry
// and the whole summary printed to a file, each planx run with the command
// file and the printed file removed first (and again at the end).
class CpuRuns {
 public:
  explicit CpuRuns(const Config& config)
      : planx_(config.planx),
        project_(config.files + "/S100"),
        printed_(config.files + "/PRINTED.TXT"),
        reps_(std::max(config.reps, 7)) {}
  ~CpuRuns() { Fresh(); }
  RunUsage WordCount() const { return MedianUsage({"wc", "-l", project_ + ".PRT"}, reps_); }
  // The file read in the piece sources' 64 KB and nothing done with it: what
  // the reading alone costs, below any scan of the lines.
  RunUsage ReadingAlone() const {
    return MedianUsage({"dd", "if=" + project_ + ".PRT", "of=/dev/null", "bs=64k"}, reps_);
  }
  RunUsage Entry() const {
    return MedianUsage({planx_, "--batch", "--keys", "x\\0>", project_}, reps_,
                       [this] { Fresh(); });
  }
  RunUsage Printout() const {
    return MedianUsage(
        {planx_, "--batch", "--printer", "0=" + printed_, "--keys", "x\\0>\\0<", project_}, reps_,
        [this] { Fresh(); });
  }

 private:
  void Fresh() const {
    std::remove((project_ + ".GKB").c_str());
    std::remove(printed_.c_str());
  }
  const std::string planx_, project_, printed_;
  const int reps_;
};

// The CPU time (user + system, the rusage of the child) of entering F4 and
// of printing the whole summary to a file on 100 MB, against wc -l's.
void MeasureCpuTime(const Config& config, std::vector<TableRow>* table) {
  Progress("CPU time: F4 entry, summary printout");
  const CpuRuns runs(config);
  const RunUsage wc = runs.WordCount();
  const RunUsage reading = runs.ReadingAlone();
  const RunUsage entry = runs.Entry();
  const RunUsage printout = runs.Printout();
  table->push_back({"wc -l, 100 MB: CPU time (user + system)", Duration(wc.cpu), "-", "-", ""});
  table->push_back({"dd bs=64k of=/dev/null, 100 MB: CPU time (the reading alone)",
                    Duration(reading.cpu), Duration(wc.cpu), Ratio(reading.cpu, wc.cpu), "-"});
  table->push_back({"F4 summary, 100 MB: enter, whole process, CPU time", Duration(entry.cpu),
                    Duration(wc.cpu), Ratio(entry.cpu, wc.cpu),
                    Verdict(entry.cpu >= 0 && entry.cpu <= kEntryCpuBound * wc.cpu) + " (1.5 x)"});
  table->push_back(
      {"F4 summary, 100 MB: whole summary printed to a file, CPU time", Duration(printout.cpu),
       Duration(wc.cpu), Ratio(printout.cpu, wc.cpu),
       Verdict(printout.cpu >= 0 && printout.cpu <= kPrintoutCpuBound * wc.cpu) + " (3 x)"});
  table->push_back(
      {"F4 summary, 100 MB: whole summary printed to a file, wall time (same runs)",
       Duration(printout.wall), Duration(wc.wall), Ratio(printout.wall, wc.wall),
       Verdict(printout.wall >= 0 && printout.wall <= kPrintoutWallBound * wc.wall) + " (1.5 x)"});
  // "Within 1.5 x its wall time" read the other way: the printout's CPU
  // time against its own wall time, what its threads spend beyond one.
  table->push_back(
      {"F4 summary, 100 MB: whole summary printed to a file, CPU time / its own wall time",
       Duration(printout.cpu), Duration(printout.wall), Ratio(printout.cpu, printout.wall),
       Verdict(printout.cpu >= 0 && printout.wall > 0 &&
               printout.cpu <= kPrintoutWallBound * printout.wall) +
           " (1.5 x)"});
}

// The F4 entry's and the printout's CPU time with this process, and so its
// children, bound to one processor: the work itself, which the threads
// would share out; wc -l likewise.
void MeasureOneProcessorCpuTime(const Config& config, std::vector<TableRow>* table) {
  Progress("CPU time on one processor: F4 entry, summary printout");
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  RunUsage wc, entry, printout;
  {
    const CpuRuns runs(config);
    wc = runs.WordCount();
    entry = runs.Entry();
    printout = runs.Printout();
  }
  (void)sched_setaffinity(0, sizeof all, &all);
  table->push_back(
      {"wc -l, 100 MB, one processor: CPU time (user + system)", Duration(wc.cpu), "-", "-", ""});
  table->push_back({"F4 summary, 100 MB: enter, one processor, CPU time", Duration(entry.cpu),
                    Duration(wc.cpu), Ratio(entry.cpu, wc.cpu), "-"});
  table->push_back({"F4 summary, 100 MB: whole summary printed to a file, one processor, CPU time",
                    Duration(printout.cpu), Duration(wc.cpu), Ratio(printout.cpu, wc.cpu), "-"});
}

// ---------------------------------------------------------------------------
// The machine
// ---------------------------------------------------------------------------

std::string ProcField(const char* path, const char* key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "unknown";
}

void PrintMachine() {
  cpu_set_t set;
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("Machine: %s, nproc %d, memory %s; load average at the start: %s\n\n",
              ProcField("/proc/cpuinfo", "model name").c_str(), cpus,
              ProcField("/proc/meminfo", "MemTotal").c_str(), load.c_str());
}

// Prints the table; the exit code is 1 when a row fails its bound.
int Finish(const std::vector<TableRow>& table) {
  PrintTable(table);
  bool failed = false;
  for (const TableRow& row : table) failed |= row.verdict.rfind("FAIL", 0) == 0;
  return failed ? 1 : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: planx_bench --planx BINARY --files DIR --demo PROJECT [--reps N]"
               " [--only printers|cpu]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Config config;
  std::string only;  // one group of measurements alone, or all of them
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--planx")
      config.planx = argv[i + 1];
    else if (option == "--files")
      config.files = argv[i + 1];
    else if (option == "--demo")
      config.demo = argv[i + 1];
    else if (option == "--reps")
      config.reps = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--only")
      only = argv[i + 1];
    else
      return Usage();
  }
  if (argc % 2 == 0 || config.planx.empty() || config.files.empty() || config.demo.empty() ||
      !(only.empty() || only == "printers" || only == "cpu"))
    return Usage();

  std::vector<TableRow> table;
  PrintMachine();
  if (only == "printers") {
    MeasurePrinters(config, &table);
    return Finish(table);
  }
  if (only == "cpu") {
    MeasureWholeProcess(config, &table);
    MeasureCpuTime(config, &table);
    MeasureOneProcessorCpuTime(config, &table);
    return Finish(table);
  }
  MeasureCharts(config, &table);
  MeasureWholeProcess(config, &table);
  MeasurePdfJobs(config, &table);
  MeasureDeepRedraws(config, &table);
  MeasureCpuTime(config, &table);
  MeasureOneProcessorCpuTime(config, &table);
  MeasureLevel(config, &table);
  MeasurePrinters(config, &table);
  MeasureStartUp(config, &table);
  MeasureMemory(config, &table);
  MeasureIdle(config, &table);
  MeasureWakeUps(config, &table);
  MeasureExport(config, &table);
  return Finish(table);
}
