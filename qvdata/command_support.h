// What qvdata's commands share: the currency and the folder named on the
// command line, the problems grouped by kind, and the one way out for every
// message.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/records/file_lock.h"
#include "marketdata/currency.h"
#include "qvdata/options.h"
#include "qvdata/trading_day.h"  // DayNumber

namespace qv::data {

// File names are shown whole; only values from inside a file are cut.
constexpr std::size_t kNameBytes = 4096;
constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

// The folder of the daily files, named before anything is read: it must be
// there, and be writable when something is to be written in it.
void check_folder(const Options& o, bool to_write);

// The daily file named by the command line, which must be there.
std::filesystem::path existing_daily_file(const Options& o);

// The daily file `name` of `dir` held for a run that writes it, from its
// first reading to its last write, as QUOVANT's programs hold the files they
// write; the hidden leftovers of earlier runs beside it removed, as QVMAIN's
// start removes them. Throws ToolError when another program holds it:
// "qvdata: DM.ASC is being written by another QUOVANT program" (or "is being
// corrected in QVMAIN").
WriteLock hold_for_writing(const std::filesystem::path& dir, const std::string& name);

// "1 day", "3 days".
std::string count(long n, const char* one, const char* many);

// " (1991-06-13 to 1991-06-17)", " (1991-06-13)" for one day, nothing for
// none.
std::string span_of(long days, DayNumber first, DayNumber last);

// Every message leaves through here, with anything that could steer a
// terminal shown, not sent.
void say(std::FILE* to, std::string_view text);

// Problems grouped by their kind: each kind's first few messages, then the
// number of the others, so that a file whose every row fails one way says
// so once. Kinds come in the order they were first met.
class Problems {
 public:
  static constexpr std::size_t kShown = 3;

  void add(std::string_view kind, std::string message) {
    add(kind, [&] { return std::move(message); });
  }
  // The message made by `make` only where it is one of those shown: a file
  // of a million rows that fail one way makes three messages, not a million.
  template <typename Make>
  requires std::is_invocable_r_v<std::string, Make>
  void add(std::string_view kind, Make&& make) {
    ++total_;
    auto it = std::find_if(groups_.begin(), groups_.end(),
                           [&](const Group& g) { return g.kind == kind; });
    if (it == groups_.end()) it = groups_.insert(groups_.end(), Group{std::string(kind), 0, {}});
    ++it->count;
    if (it->first.size() < kShown) it->first.push_back(make());
  }
  long total() const { return total_; }
  // The messages, one a line; `file` names where the others are.
  std::vector<std::string> lines(const std::string& file, const char* item_many) const {
    std::vector<std::string> out;
    for (const Group& g : groups_) {
      for (const std::string& m : g.first) out.push_back(m);
      if (g.count > static_cast<long>(g.first.size())) {
        out.push_back(file + ": " + std::to_string(g.count - static_cast<long>(g.first.size())) +
                      " more " + item_many + " like these (" + g.kind + "), " +
                      std::to_string(g.count) + " in all");
      }
    }
    return out;
  }

 private:
  struct Group {
    std::string kind;
    long count;
    std::vector<std::string> first;
  };
  std::vector<Group> groups_;
  long total_ = 0;
};

}  // namespace qv::data
