// Naming a currency on a command line, and the messages of a daily file
// that cannot be read.
#include "cli/currency_argument.h"

#include <cctype>

#include "cli/quote.h"
#include "console/records/failure.h"

namespace qv::cli {

// The name comes from the user, so it passes through quoted_argument before it is shown; the list
// in brackets comes from the program itself.
std::string no_such_currency(std::string_view text) {
  return "no currency " + quoted_argument(text) + " (" + currency_names() + ")";
}

std::string currency_paragraph() {
  std::string files, names;
  for (const Currency& c : currencies()) {
    // The comma goes in front of every entry but the first, so neither list ends with one.
    if (!files.empty()) files += ", ";
    files += c.daily_file;
    const std::string name = c.name;
    std::string joined;
    for (const char ch : name) {
      if (ch != ' ') joined.push_back(ch);
    }
    if (!names.empty()) names += ", ";
    names += joined;
    // A name with a blank is listed in both spellings: "D MARK" gives DMARK, "D MARK", with quotes
    // because a shell would split it. YEN is listed once.
    if (joined != name) names += ", \"" + name + "\"";
  }
  return "CURRENCY is a daily file (" + files + ") or a currency (" + names +
         "), in any letter case.";
}

std::vector<std::string> currency_words() {
  std::vector<std::string> words;
  // Two passes, so that all file names come before all currency names.
  for (const Currency& c : currencies()) words.emplace_back(c.daily_file);
  for (const Currency& c : currencies()) {
    std::string word;
    for (const char ch : std::string_view(c.name)) {
      // "D MARK" becomes "dmark". The cast to unsigned char is needed because tolower is undefined
      // for negative values.
      if (ch != ' ')
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    words.push_back(word);
  }
  return words;
}

std::string quoted_argument(std::string_view text) {
  std::string out = "'";
  // The cut of quoted() applies to the text alone; the two quote marks come on top of its 120
  // bytes.
  out.append(quoted(text));
  out.push_back('\'');
  return out;
}

std::string no_daily_file_text(const std::string& file, const std::string& dir) {
  return file + ": no such daily file in " + quoted_argument(dir);
}

std::string read_failure_text(const ConsoleError& e, const std::string& dir) {
  const std::string& name = e.name();
  // Carries its own blank and brackets, or is empty, so the cases below can append it without a
  // test.
  const std::string detail = e.detail().empty() ? "" : " (" + e.detail() + ")";
  switch (e.failure()) {
    case Failure::FileNotFound: return no_daily_file_text(name, dir);
    case Failure::CannotRead: return name + ": cannot be read" + detail;
    case Failure::BadValue: return name + ": damaged, a value that is not a number" + detail;
    case Failure::ReadPastEnd: return name + ": damaged, the last record is cut short" + detail;
    // Failures without a wording for daily files keep the error's own message, and the folder is
    // not mentioned.
    default: return e.message();
  }
}

}  // namespace qv::cli
