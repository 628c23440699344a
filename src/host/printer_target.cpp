/*
 * Turns the text of a printer option into a target, and checks that text beforehand. Parsing
 * reports no error: a text that matches no known form becomes a plain path, so a mistyped kind is
 * caught only by the separate check. Both rely on the same word extraction, which keeps them
 * agreed on what counts as a kind. The search for an executable stands apart and works on a PATH
 * value passed in.
 */
#include "host/printer_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/document_printer.h"

namespace planx {
namespace {

// The kind names of the targets "WORD:...".
bool IsKnownKind(std::string_view word) {
  Paper paper;
  return word == "lp" || word == "lp-letter" || FindDocumentKind(word, &paper) != nullptr;
}

// The WORD of an option text "WORD:..." in small letters: a letter, then
// letters, digits, '-' or '_'; empty when the text has no such form.
std::string KindWord(std::string_view text) {
  std::string word;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == ':') return word;
    // A digit, '-' or '_' is accepted only after a first letter, so "./pdf:x" stops at '.' and
    // yields no kind.
    if (!letter && (word.empty() || !((c >= '0' && c <= '9') || c == '-' || c == '_'))) break;
    word.push_back(letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return {};
}

}  // namespace

PrinterTarget ParsePrinterTarget(std::string_view text, int port, bool lp_found) {
  PrinterTarget target;
  if (text.empty()) {
    if (port != 0 || !lp_found) return target;
    // The default goes through the ordinary "lp:" branch below, giving A4 and no queue.
    text = "lp:";
  }
  if (text == "none") return target;
  const std::string kind = KindWord(text);
  if (const DocumentKind* document = FindDocumentKind(kind, &target.paper)) {
    target.kind = PrinterTarget::Kind::kDocument;
    target.document = document;
    // Lowercasing keeps the length, so this skips the word and its colon: for "PDF:x" the kind has
    // 3 characters and the path starts at 4, "x".
    target.path = text.substr(kind.size() + 1);
    return target;
  }
  if (kind == "lp" || kind == "lp-letter") {
    target.kind = PrinterTarget::Kind::kSpooler;
    target.paper = kind == "lp-letter" ? Paper::kLetter : Paper::kA4;
    target.document = &SpoolerDocumentKind();
    target.argv = {"lp", "-s"};
    const std::string_view queue = text.substr(kind.size() + 1);
    // "lp:LASER" gives lp -s -d LASER; "lp:" leaves out -d.
    if (!queue.empty()) {
      target.argv.push_back("-d");
      target.argv.emplace_back(queue);
    }
    return target;
  }
  if (text.starts_with("|")) {
    target.kind = PrinterTarget::Kind::kPipe;
    target.argv = {"/bin/sh", "-c", std::string(text.substr(1))};
    return target;
  }
  target.kind = PrinterTarget::Kind::kPath;
  target.path = text;
  return target;
}

bool CheckPrinterTarget(std::string_view text, int port, std::string* error) {
  const std::string kind = KindWord(text);
  if (kind.empty() || IsKnownKind(kind)) return true;
  const std::string word(text.substr(0, kind.size() + 1));
  std::string kinds = "lp:, lp-letter:, " + DocumentKindWords();
  kinds.replace(kinds.rfind(", "), 2, " and ");
  *error = "planx: --printer " + std::to_string(port) + "=" + std::string(text) + ": \"" + word +
           "\" is no kind of printer target (the kinds are " + kinds +
           "; a file of that name is given as ./" + std::string(text) + ")";
  return false;
}

std::string PrinterTargetProblem(std::string_view text) {
  // Port 0 without lp makes an empty text parse as no target, which has no problem to report.
  const PrinterTarget target = ParsePrinterTarget(text, 0, false);
  if (target.kind != PrinterTarget::Kind::kDocument) return {};
  return DocumentPathProblem(target.path);
}

bool ExecutableOnPath(std::string_view name, std::string_view path_list) {
  if (path_list.empty()) return false;
  for (;;) {
    const size_t colon = path_list.find(':');
    // Without a further colon this takes the whole rest. "/bin:" leaves an empty rest after the
    // first pass, which is then tried as ".".
    const std::string_view dir = path_list.substr(0, colon);
    const std::string file =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(name);
    struct stat st;
    // Directories can pass X_OK too, hence the test for a regular file.
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    path_list.remove_prefix(colon + 1);
  }
}

}  // namespace planx
