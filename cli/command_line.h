// The command lines of QUOVANT's own tools (qvdata, qvchart, quovant): each
// command's options and operands are defined once, and the reading of the
// command line, its --help text, --version and the bash completion all come
// from those definitions. One rule for every tool: exit status 0 when done,
// 1 for a failure, 2 for a command line it does not take, said in one line
// "NAME: MESSAGE (try 'NAME --help')" on standard error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "marketdata/currency.h"

namespace qv::cli {

// The exit statuses of every tool.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

// A command line the tool does not take; thrown from a command's action or
// a value's reading, said with the pointer to --help, exit status 2.
struct UsageError {
  std::string message;
};

// A failure of the tool's work, said as "NAME: MESSAGE", exit status 1.
struct Failed {
  std::string message;
};

// What bash completion offers for a value or an operand.
enum class Offer { Nothing, Folders, Files, Words };

// Reads an option's value (the text typed) into its target; throws
// UsageError with the whole message when the value is not one it takes.
using TakeValue = std::function<void(const std::string& value)>;

class Tool;

// One command: the tool itself or one of its subcommands. Options, operands
// and subcommands are added in the order --help lists them.
class Command {
 public:
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  // A flag; `names` as "--ascii" or "-n,--dry-run".
  Command& flag(const std::string& names, bool& target, const std::string& help);

  // An option with a value named `value_name` in the help ("DIR").
  Command& text(const std::string& names, std::string& target, const std::string& value_name,
                const std::string& help, Offer offer = Offer::Nothing);
  Command& path(const std::string& names, std::filesystem::path& target,
                const std::string& value_name, const std::string& help,
                Offer offer = Offer::Folders);
  // A number as the sheets read a typed one ("20", ".5", "-5"); anything
  // else is refused with "--forward takes a number, not '1,5'".
  Command& number(const std::string& names, float& target, const std::string& value_name,
                  const std::string& help);
  Command& number(const std::string& names, std::optional<float>& target,
                  const std::string& value_name, const std::string& help);
  // An option whose value is read by `take`; `words` are what bash offers.
  Command& option(const std::string& names, const std::string& value_name, const std::string& help,
                  TakeValue take, Offer offer = Offer::Nothing,
                  std::vector<std::string> words = {});
  // An option taking one of the words of `choices`, in any letter case:
  // anything else is "--format takes text, csv or json, not 'xml'".
  template <class T>
  Command& choice(const std::string& names, T& target, const std::string& value_name,
                  std::vector<std::pair<std::string, T>> choices, const std::string& help) {
    std::vector<std::string> words;
    for (const auto& [word, value] : choices) words.push_back(word);
    const std::string option = long_name(names);
    return this->option(
        names, value_name, help,
        [&target, choices, option, words](const std::string& typed) {
          for (const auto& [word, value] : choices) {
            if (same_word(word, typed)) {
              target = value;
              return;
            }
          }
          throw UsageError{option + " takes " + listed(words) + ", not " + argument(typed)};
        },
        Offer::Words, words);
  }

  // Two options that do not go together, listed as "[--merge | --replace]".
  Command& either(const std::string& first, const std::string& second);

  // The CURRENCY operand, with its paragraph in --help: a daily file's name
  // or a currency's, resolved through the currency table.
  Command& currency(const Currency*& target);
  // Another operand that must be given, such as FILE.csv.
  Command& operand(const std::string& name, std::string& target, Offer offer = Offer::Nothing);
  // A subcommand, listed in --help in the order of the calls; `what` is
  // its line (or lines) there.
  Command& subcommand(const std::string& name, const std::string& what);
  // What the command does once its command line is read: its exit status.
  Command& action(std::function<int()> run);

  // For the messages of a value's reading: the text of an argument in
  // single quotes, quoted (cli/quote.h); the words as "a, b or c".
  static std::string argument(const std::string& text);
  static std::string listed(const std::vector<std::string>& words);

 private:
  friend class Tool;
  struct Parts;
  Command(Tool& tool, Command* parent, std::unique_ptr<Parts> parts);
  static std::string long_name(const std::string& names);
  static bool same_word(const std::string& a, const std::string& b);

  Tool& tool_;
  Command* parent_;
  std::unique_ptr<Parts> parts_;
};

// A tool: its top command, --help and -h, --version with the version of
// QUOVANT, and the hidden --bash-completion that prints the completion
// script the build installs.
class Tool {
 public:
  // `synopsis_what` is the paragraph under the usage lines.
  Tool(const std::string& name, const std::string& what);
  ~Tool();
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  Command& top() { return *top_; }
  // The folder of the daily files, -d or --dir DIR (default the current
  // folder), for the tool and each of its subcommands.
  Tool& folder_option(std::filesystem::path& target);
  // The last lines of the tool's --help (its exit statuses, its page).
  Tool& footer(const std::string& text);

  // Reads the command line and runs the chosen command's action: the exit
  // status, after one line on `err` for a usage error or a failure.
  int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

  // The --help text of the command named by the words `path` ("levels").
  std::string help(const std::vector<std::string>& path = {}) const;
  // The bash completion script.
  std::string bash_completion() const;

  const std::string& name() const { return name_; }

 private:
  friend class Command;
  struct Parts;
  // The commands under `from`, itself first, with the words naming each.
  std::vector<std::pair<std::string, const Command*>> commands(const Command* from) const;
  std::string name_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<Command> top_;
};

}  // namespace qv::cli
