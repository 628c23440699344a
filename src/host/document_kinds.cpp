/*
 * Looks up a printer target's word in a table of document kinds. One row serves both paper sizes,
 * because the lookup also accepts the row's word with the Letter suffix.
 */
#include "host/document_kinds.h"

#include "host/pdf_printer.h"

namespace planx {
namespace {

constexpr std::string_view kLetter = "-letter";

constexpr DocumentKind kKinds[] = {
    {"pdf", MakePdfWriter},
};

}  // namespace

const DocumentKind* FindDocumentKind(std::string_view word, Paper* paper) {
  for (const DocumentKind& kind : kKinds) {
    const std::string_view name = kind.word;
    if (word == name) {
      *paper = Paper::kA4;
      return &kind;
    }
    // The exact length keeps out words with something in between: "pdf-letter" has 3 + 7 = 10
    // characters, while "pdf-x-letter" has 12.
    if (word.size() == name.size() + kLetter.size() && word.starts_with(name) &&
        word.ends_with(kLetter)) {
      *paper = Paper::kLetter;
      return &kind;
    }
  }
  return nullptr;
}

const DocumentKind& SpoolerDocumentKind() { return kKinds[0]; }

std::string DocumentKindWords() {
  std::string words;
  for (const DocumentKind& kind : kKinds) {
    if (!words.empty()) words += ", ";
    words += std::string(kind.word) + ":, " + kind.word + std::string(kLetter) + ":";
  }
  return words;
}

}  // namespace planx
