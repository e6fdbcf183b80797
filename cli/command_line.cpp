// The command-line kit on CLI11: CLI11 reads the words (long and short
// names, "--dir=DIR", "-nd DIR", "--", subcommands, an option of the tool
// after its subcommand); the kit keeps what each option and operand is, so
// that its messages, its --help and its completion say the same.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "cli/currency_argument.h"
#include "cli/quote.h"
#include "console/platform/program_options.h"
#include "console/records/number_format.h"

namespace qv::cli {

namespace {

// Keeps a tree of commands in which each option is recorded twice: in CLI11, which reads the
// words, and in an OptionDef, from which messages, help and completion are made. The caller
// defines everything first and then calls Tool::run, which parses, finds the chosen command,
// checks and fills the operands and runs the action. Option targets are written during the parse,
// operand targets after the operands are counted. Targets are held by reference or pointer, so
// they must outlive run.
constexpr std::size_t kWidth = 80;

// One option as the kit speaks of it. A subcommand gets copies of its parent's definitions, which
// point to the same CLI11 option.
struct OptionDef {
  std::string names;       // "-d,--dir"
  std::string long_name;   // "--dir"
  std::string value_name;  // "DIR"; empty for a flag
  std::string help;
  Offer offer = Offer::Nothing;
  std::vector<std::string> words;
  // Set on the first of a pair only; the synopsis and the check in run find the other one from
  // here.
  std::string either;  // the long name of the option it does not go with
  // Marks a copy from the parent command: completion offers it, while help leaves it to the
  // command that defined it.
  bool inherited = false;
  // Owned by the CLI11 app; asked after the parse how often the option was given.
  CLI::Option* option = nullptr;
};

// One operand. Either `text` or `currency` is set, and run writes to the one that is.
struct OperandDef {
  std::string name;
  Offer offer = Offer::Nothing;
  std::vector<std::string> words;
  std::string* text = nullptr;
  const Currency** currency = nullptr;
};

// The words of `text` in lines of at most `width` columns, the first after
// `first` columns already used, the others indented by `indent`.
std::string wrapped(const std::string& text, std::size_t first, std::size_t indent,
                    std::size_t width = kWidth) {
  std::string out;
  std::size_t column = first;
  bool line_empty = true;
  // Reading word by word turns line breaks and runs of blanks in the text into single blanks.
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    // The 1 is the blank before the word: at column 75 a word of 4 fits in 80 columns and one of 5
    // goes to the next line. A word longer than a line is kept whole on a line of its own.
    if (!line_empty && column + 1 + w.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += w;
    column += w.size();
    line_empty = false;
  }
  return out;
}

// The words go into the completion script without quotes, so each must be one plain shell word.
std::string shell_words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

// What a command is made of. Subcommands are held by pointer, so a reference handed out by
// subcommand() stays good when more are added.
struct Command::Parts {
  CLI::App* app = nullptr;
  std::string name;
  std::string what;
  std::vector<OptionDef> options;
  std::vector<OperandDef> operands;
  // Filled by CLI11 during the parse through a reference to this vector; run adds the words after
  // "--".
  std::vector<std::string> typed_operands;
  std::vector<std::unique_ptr<Command>> subcommands;
  // Empty for a command that does nothing but hold others; run then asks for one of them.
  std::function<int()> action;
};

// What belongs to the tool as a whole. `app` is the root of the CLI11 tree, and the top command
// points to it without owning it.
struct Tool::Parts {
  CLI::App app;
  std::string what;
  std::string footer;
  bool folder = false;
  bool version = false;
  bool completion = false;
  explicit Parts(const std::string& name) : app("", name) {}
};

Command::Command(Tool& tool, Command* parent, std::unique_ptr<Parts> parts)
    : tool_(tool), parent_(parent), parts_(std::move(parts)) {}
// Defined here because Parts is complete only in this file, and its unique_ptr needs that to
// delete it.
Command::~Command() = default;

// Takes the last of the names, so the long one must be listed last: "-d,--dir" gives "--dir". A
// single name comes back whole.
std::string Command::long_name(const std::string& names) {
  const auto comma = names.rfind(',');
  return comma == std::string::npos ? names : names.substr(comma + 1);
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep tolower off negative values, for which it is undefined.
bool Command::same_word(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Command::argument(const std::string& text) { return quoted_argument(text); }

// Two words give "a or b", three "a, b or c", one stands alone and none gives an empty text.
std::string Command::listed(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

Command& Command::flag(const std::string& names, bool& target, const std::string& help) {
  OptionDef d;
  d.names = names;
  d.long_name = long_name(names);
  d.help = help;
  // Keeps a value from turning the flag round, as "--text=false" would; run reports it as an
  // option that takes no value.
  d.option = parts_->app->add_flag(names, target, help)->disable_flag_override();
  parts_->options.push_back(std::move(d));
  return *this;
}

Command& Command::option(const std::string& names, const std::string& value_name,
                         const std::string& help, TakeValue take, Offer offer,
                         std::vector<std::string> words) {
  OptionDef d;
  d.names = names;
  d.long_name = long_name(names);
  d.value_name = value_name;
  d.help = help;
  d.offer = offer;
  d.words = std::move(words);
  // CLI11 calls `take` while it parses. A UsageError thrown there passes through the parse to the
  // outer catch in run.
  d.option = parts_->app->add_option_function<std::string>(names, std::move(take), help);
  d.option->type_name(value_name);
  // An option given twice counts by its last value instead of being an error.
  d.option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  parts_->options.push_back(std::move(d));
  return *this;
}

Command& Command::text(const std::string& names, std::string& target, const std::string& value_name,
                       const std::string& help, Offer offer) {
  // The lambda writes to the caller's string during the parse, long after this call has returned.
  return option(
      names, value_name, help, [&target](const std::string& v) { target = v; }, offer);
}

Command& Command::path(const std::string& names, std::filesystem::path& target,
                       const std::string& value_name, const std::string& help, Offer offer) {
  return option(
      names, value_name, help, [&target](const std::string& v) { target = v; }, offer);
}

namespace {

// An empty value, as from "--forward=", is refused like any other text that is no number, and the
// message gives the option's long name.
float typed_number(const std::string& option, const std::string& value) {
  const std::optional<float> v = value.empty() ? std::nullopt : parse_typed_number(value);
  if (!v) throw UsageError{option + " takes a number, not " + quoted_argument(value)};
  return *v;
}

}  // namespace

Command& Command::number(const std::string& names, float& target, const std::string& value_name,
                         const std::string& help) {
  // Copied into the lambda, since `names` belongs to the caller and may be gone by the parse.
  const std::string name = long_name(names);
  return option(names, value_name, help,
                [&target, name](const std::string& v) { target = typed_number(name, v); });
}

Command& Command::number(const std::string& names, std::optional<float>& target,
                         const std::string& value_name, const std::string& help) {
  // The target is touched only when the option is given, so an empty optional tells the caller
  // that it was not.
  const std::string name = long_name(names);
  return option(names, value_name, help,
                [&target, name](const std::string& v) { target = typed_number(name, v); });
}

// Both are long names, and `first` must already be defined on this command: with no match nothing
// is marked.
Command& Command::either(const std::string& first, const std::string& second) {
  for (OptionDef& d : parts_->options) {
    if (d.long_name == first) d.either = second;
  }
  return *this;
}

// The words offered serve completion alone; the name typed is looked up in run, which sets the
// target.
Command& Command::currency(const Currency*& target) {
  OperandDef d;
  d.name = "CURRENCY";
  d.offer = Offer::Words;
  d.words = currency_words();
  d.currency = &target;
  parts_->operands.push_back(std::move(d));
  // CLI11 gets one list for all operands of a command, made with the first of them and open to any
  // number of words. The count is checked in run, which can name the operand that is missing or
  // too many.
  if (parts_->operands.size() == 1) {
    parts_->app->add_option("operands", parts_->typed_operands)->expected(-1);
  }
  return *this;
}

Command& Command::operand(const std::string& name, std::string& target, Offer offer) {
  OperandDef d;
  d.name = name;
  d.offer = offer;
  d.text = &target;
  parts_->operands.push_back(std::move(d));
  // The same single list as in currency(), made by whichever operand comes first.
  if (parts_->operands.size() == 1) {
    parts_->app->add_option("operands", parts_->typed_operands)->expected(-1);
  }
  return *this;
}

// Call this after the parent's options are defined, as the new command copies those it finds at
// that moment.
Command& Command::subcommand(const std::string& name, const std::string& what) {
  auto parts = std::make_unique<Parts>();
  parts->app = parts_->app->add_subcommand(name, what);
  // Lets CLI11 hand an option the subcommand does not know up to its parent, so "--dir" works
  // after the subcommand's name.
  parts->app->fallthrough();
  // Unknown words are kept and not thrown on, so that run can report them in its own terms.
  parts->app->allow_extras();
  parts->name = name;
  parts->what = what;
  // The tool's own options (its folder) stand after the subcommand too.
  for (const OptionDef& d : parts_->options) {
    OptionDef copy = d;
    copy.inherited = true;
    copy.either.clear();
    parts->options.push_back(copy);
  }
  parts_->subcommands.push_back(
      std::unique_ptr<Command>(new Command(tool_, this, std::move(parts))));
  return *parts_->subcommands.back();
}

// What `run` returns becomes the result of Tool::run.
Command& Command::action(std::function<int()> run) {
  parts_->action = std::move(run);
  return *this;
}

// The top command is made here around the tool's own app, so options defined on top() are those of
// the tool.
Tool::Tool(const std::string& name, const std::string& what)
    : name_(name), parts_(std::make_unique<Parts>(name)) {
  parts_->what = what;
  parts_->app.allow_extras();
  // Giving it makes CLI11 throw CallForHelp, which run answers with the kit's own help text.
  parts_->app.set_help_flag("-h,--help", "shows this help");
  parts_->app.add_flag("--version", parts_->version, "shows the version");
  // Hidden: the build runs it to make the completion file it installs.
  parts_->app.add_flag("--bash-completion", parts_->completion)->group("");
  auto top = std::make_unique<Command::Parts>();
  top->app = &parts_->app;
  top->name = name;
  top->what = what;
  top_.reset(new Command(*this, nullptr, std::move(top)));
}

Tool::~Tool() = default;

// The text of the help names the current folder as the default; the value itself is what the
// caller put in `target` beforehand.
Tool& Tool::folder_option(std::filesystem::path& target) {
  top_->path("-d,--dir", target, "DIR", "the folder of the daily files (the current folder)");
  parts_->folder = true;
  return *this;
}

// Printed last in the help just as given, without wrapping, so it must bring its own line ends.
Tool& Tool::footer(const std::string& text) {
  parts_->footer = text;
  return *this;
}

namespace {

// The synopsis words of a command's options: "[--dir DIR]", and a pair
// that does not go together as "[--merge | --replace]" where the first of
// the two stands.
std::vector<std::string> option_synopsis(const std::vector<OptionDef>& options, bool inherited) {
  const auto one = [](const OptionDef& o) {
    return o.long_name + (o.value_name.empty() ? "" : " " + o.value_name);
  };
  const auto named = [&](const std::string& name) -> const OptionDef* {
    for (const OptionDef& o : options) {
      if (o.long_name == name) return &o;
    }
    return nullptr;
  };
  std::vector<std::string> out;
  // Long names already written, so that the second of a pair does not get brackets of its own as
  // well.
  std::set<std::string> shown;
  for (const OptionDef& d : options) {
    if (d.inherited != inherited || shown.count(d.long_name)) continue;
    const OptionDef* first = &d;
    // When d is the second of a pair, the pair is still written from the option that carries
    // `either`, whichever was defined earlier.
    for (const OptionDef& o : options) {
      if (o.either == d.long_name) first = &o;
    }
    // If the other name is not defined here, the first is shown alone.
    const OptionDef* second = first->either.empty() ? nullptr : named(first->either);
    std::string word = "[" + one(*first);
    shown.insert(first->long_name);
    if (second) {
      word += " | " + one(*second);
      shown.insert(second->long_name);
    }
    out.push_back(word + "]");
  }
  return out;
}

}  // namespace

namespace {

// The commands under `c` (itself first), each with the words that name it
// from the tool: "", "levels", "watch add".
void walk(const Command* c, const std::string& path,
          std::vector<std::pair<std::string, const Command*>>& out,
          const std::function<const std::vector<std::unique_ptr<Command>>&(const Command*)>& subs,
          const std::function<const std::string&(const Command*)>& name) {
  // A command goes in before those under it, so readers of the list meet a parent first.
  out.emplace_back(path, c);
  for (const auto& sub : subs(c)) {
    // The starting command has an empty path, so its name stays out of the others: "watch", then
    // "watch add".
    walk(sub.get(), path.empty() ? name(sub.get()) : path + " " + name(sub.get()), out, subs, name);
  }
}

std::string option_rows(const std::vector<OptionDef>& options) {
  std::vector<std::pair<std::string, const OptionDef*>> rows;
  std::size_t column = 0;
  for (const OptionDef& d : options) {
    // A copy from the parent is explained once, with the command that defined it.
    if (d.inherited) continue;
    std::string names;
    std::istringstream parts(d.names);
    for (std::string n; std::getline(parts, n, ',');) names += (names.empty() ? "" : ", ") + n;
    std::string row = "  " + names + (d.value_name.empty() ? "" : " " + d.value_name);
    // At least two blanks before the help: "  -d, --dir DIR" has 15 characters and asks for column
    // 17.
    column = std::max(column, row.size() + 2);
    rows.emplace_back(row, &d);
  }
  // One long option must not push all the help to the right. A row of more than 22 characters gets
  // its help on the next line instead.
  column = std::min<std::size_t>(column, 24);
  std::string lines;
  for (const auto& [row, d] : rows) {
    std::string text = row;
    if (row.size() + 2 > column) {
      text += "\n" + std::string(column, ' ');
    } else {
      text += std::string(column - row.size(), ' ');
    }
    lines += text + wrapped(d->help, column, column) + "\n";
  }
  return lines;
}

// Gives shell commands without an ending, which the caller adds. They read $cur, so they must
// stand inside the completion function. mapfile takes one name per line and so keeps names with
// blanks whole.
std::string offer_reply(Offer offer, const std::vector<std::string>& words,
                        const std::string& words_fn) {
  switch (offer) {
    case Offer::Folders:
      return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")";
    case Offer::Files:
      return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";
    case Offer::Words: return words_fn + " " + shell_words(words);
    case Offer::Nothing: break;
  }
  return "COMPREPLY=()";
}

}  // namespace

// The pointers lead into the tool's own tree. The list starts with `from` itself under an empty
// path, and the other paths are counted from there.
std::vector<std::pair<std::string, const Command*>> Tool::commands(const Command* from) const {
  std::vector<std::pair<std::string, const Command*>> out;
  walk(
      from, "", out, [](const Command* c) -> const auto& { return c->parts_->subcommands; },
      [](const Command* c) -> const std::string& { return c->parts_->name; });
  return out;
}

// The help of one command: its usage lines (one for each command under it
// that runs), what it is, the CURRENCY paragraph, then its options and
// those of each command under it.
std::string Tool::help(const std::vector<std::string>& path) const {
  const Command* c = top_.get();
  // The inner loop is bound to the subcommands of the command it began with, so moving c does not
  // disturb it. A word that names no subcommand leaves c where it is.
  for (const std::string& word : path) {
    for (const auto& sub : c->parts_->subcommands) {
      if (sub->parts_->name == word) c = sub.get();
    }
  }
  const auto under = commands(c);
  std::string out;
  bool any_currency = false;
  for (const auto& [below, command] : under) {
    const Command::Parts& p = *command->parts_;
    // A command that only holds others has no usage line; theirs stand for it.
    if (!p.action && !p.subcommands.empty()) continue;
    std::vector<std::string> words{name_};
    // Reached when the tool has subcommands and also runs without one.
    if (command == top_.get() && !p.subcommands.empty()) {
      words.push_back("[--help | --version]");
    } else {
      // The words from the tool down: each command's name and own options.
      std::vector<const Command*> chain;
      // Goes up by the parents and puts each in front, so the tool ends up first and the command
      // last.
      for (const Command* k = command; k; k = k->parent_) chain.insert(chain.begin(), k);
      for (const Command* k : chain) {
        if (k != top_.get()) words.push_back(k->parts_->name);
        for (const std::string& w : option_synopsis(k->parts_->options, false)) words.push_back(w);
      }
      for (const OperandDef& o : p.operands) {
        words.push_back(o.name);
        if (o.currency) any_currency = true;
      }
    }
    // Both texts are seven columns wide, so the tool's name stands in one column on all usage
    // lines.
    const std::string line = out.empty() ? "Usage: " : "       ";
    // Continuation lines start two columns in from the tool's name.
    const std::size_t indent = line.size() + name_.size() + 3;
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
    out += line + wrapped(joined, line.size(), indent) + "\n";
  }
  std::string what = c == top_.get() ? parts_->what : c->parts_->what;
  // Descriptions are used as given in the rows below; the capital is for the paragraph alone. An
  // empty one has no first letter to change.
  if (!what.empty()) what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  out += wrapped(what, 0, 0) + "\n";
  if (any_currency) {
    std::string paragraph = currency_paragraph();
    if (parts_->folder) paragraph += " The daily files are in the current folder, or in DIR.";
    out += "\n" + wrapped(paragraph, 0, 0) + "\n";
  }
  if (c == top_.get()) {
    const std::string own = option_rows(top_->parts_->options);
    // After the currency paragraph the options follow directly; without it a blank line parts them
    // from the description.
    if (!own.empty()) out += (any_currency ? "" : "\n") + own;
  } else {
    out += option_rows(c->parts_->options);
  }
  // Each command under it: its words, what it is, its options.
  std::size_t column = 0;
  for (const auto& [below, command] : under) {
    // Four blanks after the longest name, up to the limit of 10 below: "levels" has 6 letters and
    // fills it exactly.
    if (command != c) column = std::max(column, below.size() + 4);
  }
  column = std::min<std::size_t>(column, 10);
  if (under.size() > 1) out += "\n";
  for (const auto& [below, command] : under) {
    if (command == c) continue;
    const Command::Parts& p = *command->parts_;
    out += below;
    // Two blanks are the least: a name of 8 letters still shares its line, one of 9 has the text
    // below it.
    if (below.size() + 2 > column) {
      out += "\n" + std::string(column, ' ');
    } else {
      out += std::string(column - below.size(), ' ');
    }
    out += wrapped(p.what, column, column) + "\n" + option_rows(p.options);
  }
  if (!parts_->footer.empty()) out += "\n" + parts_->footer;
  return out;
}

// The script finds the command typed so far by its words (a subcommand's
// name after its parent's), skips the values of options, counts the
// operands, then offers what the definitions say for the word at hand.
std::string Tool::bash_completion() const {
  const std::string fn = "_" + name_;
  // Currencies and choices are read in any letter case, so offered so.
  const std::string words_fn = fn + "_words";
  // Branches for four case statements of the script: the first reads the words before the cursor,
  // the others choose the offer. bash takes the first branch that matches, so word_cases go ahead
  // of the general "*:-*" and "*" there.
  std::string word_cases, value_cases, option_cases, operand_cases;
  for (const auto& [below, command] : commands(top_.get())) {
    const Command::Parts& p = *command->parts_;
    // The script keeps the command as one word, "watch/add" for "watch add", and as an empty one
    // for the tool itself.
    std::string key = below;
    std::replace(key.begin(), key.end(), ' ', '/');
    for (const auto& sub : p.subcommands) {
      // Under the tool this gives ":watch) command=watch", and one level down "watch:add)
      // command=$command/add".
      word_cases += "      " + key + ":" + sub->parts_->name +
                    ") command=" + (key.empty() ? "" : "$command/") + sub->parts_->name + " ;;\n";
    }
    std::vector<std::string> names{"-h", "--help"};
    if (command == top_.get()) names.push_back("--version");
    // Copies from the parent are included, so the tool's options are offered after a subcommand
    // too.
    for (const OptionDef& d : p.options) {
      std::vector<std::string> own;
      std::istringstream parts(d.names);
      for (std::string n; std::getline(parts, n, ',');) own.push_back(n);
      names.insert(names.end(), own.begin(), own.end());
      if (d.value_name.empty()) continue;
      std::string pattern;
      // All names of an option share one branch, such as "levels:-d|levels:--dir".
      for (const std::string& n : own) pattern += (pattern.empty() ? "" : "|") + key + ":" + n;
      // "--dir=DIR" is three words to bash: the option, "=" and the value.
      word_cases +=
          "      " + pattern + ") i=$((i + 1)); [[ ${COMP_WORDS[i]} == = ]] && i=$((i + 1)) ;;\n";
      // The return ends the function here, so neither options nor operands are offered in place of
      // a value.
      value_cases +=
          "    " + pattern + ") " + offer_reply(d.offer, d.words, words_fn) + "; return ;;\n";
    }
    option_cases += "    " + key + ":-*) COMPREPLY=($(compgen -W \"" + shell_words(names) +
                    "\" -- \"$cur\")) ;;\n";
    // While no subcommand is typed, the first plain word is offered from their names, and the
    // command's own operands get no branch.
    if (!p.subcommands.empty()) {
      std::vector<std::string> subs;
      for (const auto& sub : p.subcommands) subs.push_back(sub->parts_->name);
      operand_cases += "    " + key + ":0) COMPREPLY=($(compgen -W \"" + shell_words(subs) +
                       "\" -- \"$cur\")) ;;\n";
      continue;
    }
    for (std::size_t i = 0; i < p.operands.size(); ++i) {
      const OperandDef& o = p.operands[i];
      // The number is how many operands stand before the cursor, so "levels:0" offers for the
      // first.
      operand_cases += "    " + key + ":" + std::to_string(i) + ") " +
                       offer_reply(o.offer, o.words, words_fn) + " ;;\n";
    }
  }
  // The value after "--dir=" is completed as the one after "--dir ".
  return "# Bash completion of " + name_ + ", made by '" + name_ + " --bash-completion'.\n" +
         words_fn +
         "() {\n"
         "  local w\n"
         "  COMPREPLY=()\n"
         "  for w in \"$@\"; do [[ ${w,,} == \"${cur,,}\"* ]] && COMPREPLY+=(\"$w\"); done\n"
         "}\n" +
         fn +
         "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  if [[ $cur == = ]]; then cur=; elif [[ $prev == = ]]; then "
         "prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
         "  local command= i operands=0\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case \"$command:${COMP_WORDS[i]}\" in\n" +
         word_cases +
         "      *:-*) ;;\n"
         "      *) operands=$((operands + 1)) ;;\n"
         "    esac\n"
         "  done\n"
         "  case \"$command:$prev\" in\n" +
         value_cases +
         "  esac\n"
         "  case \"$command:$cur\" in\n" +
         option_cases +
         "  esac\n"
         "  [[ $cur == -* ]] && return\n"
         "  case \"$command:$operands\" in\n" +
         operand_cases +
         "  esac\n"
         "}\n"
         "complete -F " +
         fn + " " + name_ + "\n";
}

// Parses and checks the words, then runs the action. Wrong use ends as UsageError and gives
// kBadUsage with a hint at --help; Failed gives kFailed with its message alone. Other exceptions
// from an action go on to the caller.
int Tool::run(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const auto usage = [&](const std::string& message) {
    std::fprintf(err, "%s: %s (try '%s --help')\n", name_.c_str(), message.c_str(), name_.c_str());
    return kBadUsage;
  };
  // The commands the words chose, the tool first.
  const auto chosen = [&] {
    // Goes down one level at a time to the subcommand CLI11 has marked as parsed. It is also used
    // after a parse that threw, to tell which command the help or the message is about.
    std::vector<Command*> chain{top_.get()};
    for (bool more = true; more;) {
      more = false;
      for (const auto& sub : chain.back()->parts_->subcommands) {
        if (sub->parts_->app->parsed()) {
          chain.push_back(sub.get());
          more = true;
          break;
        }
      }
    }
    return chain;
  };
  std::vector<std::string> after_dashes;
  try {
    try {
      // The words after "--" are operands whatever they look like; the kit
      // adds them itself, as CLI11 reads them after a first operand as
      // unknown options.
      int end = 1;
      while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
      // Without a "--", `end` is argc and the loop does not run.
      for (int i = end + 1; i < argc; ++i) after_dashes.emplace_back(argv[i]);
      // "--forward=" gives the option an empty value, as "--forward ''"
      // does; CLI11 would take the next word for it instead.
      const auto empty_value_of = [&](const std::string& word) -> std::string {
        // The first "=" must be the last character: "--forward=" passes, "--dir=a=" does not. Four
        // characters are the least, as in "--x=".
        if (word.size() < 4 || word.rfind("--", 0) != 0 || word.find('=') != word.size() - 1) {
          return "";
        }
        const std::string name = word.substr(0, word.size() - 1);
        // The command is not known before the parse, so the options of the whole tree are
        // searched. Flags are passed over, as they take no value.
        for (const auto& [path, command] : commands(top_.get())) {
          for (const OptionDef& d : command->parts_->options) {
            if (d.long_name == name && !d.value_name.empty()) return name;
          }
        }
        return "";
      };
      std::vector<std::string> words;  // CLI11 takes them last word first
      // Starts at 1 to leave out the program's name and runs backwards to give the reversed order.
      for (int i = end - 1; i >= 1; --i) {
        const std::string option = empty_value_of(argv[i]);
        if (option.empty()) {
          words.emplace_back(argv[i]);
        } else {
          // The empty value goes in before the name because the list is read from its end: the
          // name comes first, then its value.
          words.emplace_back("");
          words.push_back(option);
        }
      }
      parts_->app.parse(words);
    } catch (const CLI::CallForHelp&) {
      std::vector<std::string> path;
      for (const Command* c : chosen()) {
        // The tool is left out, as help() starts from it: "--help" after a subcommand gives that
        // subcommand's help.
        if (c != top_.get()) path.push_back(c->parts_->name);
      }
      std::fputs(help(path).c_str(), out);
      return kDone;
    } catch (const CLI::ArgumentMismatch& e) {
      // The option at fault is found by looking for the names of the chosen commands' options in
      // CLI11's text.
      const std::string what = e.what();
      for (const Command* c : chosen()) {
        for (const OptionDef& d : c->parts_->options) {
          // CLI11 names the option with or without its dashes.
          const std::string bare = d.long_name.substr(d.long_name.find_first_not_of('-'));
          // The long name may stand anywhere in the text, the bare one only at its start and
          // before a blank, so that "dir" is not found inside another word.
          if (what.find(d.long_name) == std::string::npos && what.rfind(bare + " ", 0) != 0) {
            continue;
          }
          // A flag can only fail here by being given a value, any other option by lacking one.
          if (d.value_name.empty()) throw UsageError{d.long_name + " takes no value"};
          throw UsageError{d.long_name + " needs " + d.value_name};
        }
      }
      throw UsageError{quoted(what)};
    } catch (const CLI::ParseError& e) {
      throw UsageError{quoted(std::string(e.what()))};
    }
    // Comes before the operand checks, so that --version works without the operands a command
    // needs.
    if (parts_->version) {
      std::fprintf(out, "%s (QUOVANT) %s\n", name_.c_str(), quovant_version());
      return kDone;
    }
    if (parts_->completion) {
      std::fputs(bash_completion().c_str(), out);
      return kDone;
    }
    const std::vector<Command*> chain = chosen();
    Command& c = *chain.back();
    Command::Parts& p = *c.parts_;
    // Messages name the subcommand when one was chosen; for the tool itself its own name in front
    // is enough.
    const std::string said = chain.size() > 1 ? p.name + " " : "";
    // Collects what was left over in the subcommands too. A lone "-" is not taken for an option.
    for (const std::string& word : parts_->app.remaining(true)) {
      if (word.size() > 1 && word[0] == '-')
        throw UsageError{"unknown option " + quoted_argument(word)};
      if (!p.subcommands.empty()) throw UsageError{"unknown command " + quoted_argument(word)};
      throw UsageError{said + "takes no arguments, not " + quoted_argument(word)};
    }
    for (const OptionDef& d : p.options) {
      // The pair is marked on one side, so it is reported once, in the order it was defined.
      if (d.either.empty() || d.option->count() == 0) continue;
      for (const OptionDef& e : p.options) {
        if (e.long_name == d.either && e.option->count() > 0) {
          throw UsageError{d.long_name + " and " + e.long_name + " do not go together"};
        }
      }
    }
    // Comes after the leftover words, so a mistyped command is named as unknown and not reported
    // as missing.
    if (!p.subcommands.empty() && !p.action) {
      std::vector<std::string> names;
      for (const auto& sub : p.subcommands) names.push_back(sub->parts_->name);
      throw UsageError{said + "needs a command, " + Command::listed(names)};
    }
    std::vector<std::string>& typed = p.typed_operands;
    // They were typed after the other words, so they come last here too.
    typed.insert(typed.end(), after_dashes.begin(), after_dashes.end());
    if (typed.size() > p.operands.size()) {
      std::string takes;
      // With one operand and two words the message reads "takes one CURRENCY, not also" and the
      // second word.
      if (p.operands.size() == 1) takes = "one " + p.operands[0].name;
      for (std::size_t i = 0; p.operands.size() > 1 && i < p.operands.size(); ++i) {
        takes += (i == 0 ? "" : " and ") + p.operands[i].name;
      }
      if (p.operands.empty()) {
        throw UsageError{said + "takes no arguments, not " + quoted_argument(typed.front())};
      }
      throw UsageError{said + "takes " + takes + ", not also " +
                       quoted_argument(typed[p.operands.size()])};
    }
    if (typed.size() < p.operands.size()) {
      std::string needs;
      // Names each operand still missing, from the first one without a word.
      for (std::size_t i = typed.size(); i < p.operands.size(); ++i) {
        needs += std::string(i == typed.size() ? "" : " and ") + "a " + p.operands[i].name;
      }
      throw UsageError{said + "needs " + needs};
    }
    // The two counts are equal from here on, so each word has its operand.
    for (std::size_t i = 0; i < typed.size(); ++i) {
      const OperandDef& o = p.operands[i];
      if (o.text) *o.text = typed[i];
      if (o.currency) {
        *o.currency = currency_named(typed[i]);
        // A null result means no currency goes by that word.
        if (!*o.currency) throw UsageError{no_such_currency(typed[i])};
      }
    }
    // A command defined without an action has done its work once its targets are filled.
    if (!p.action) return kDone;
    return p.action();
  } catch (const UsageError& e) {
    return usage(e.message);
  } catch (const Failed& f) {
    std::fprintf(err, "%s: %s\n", name_.c_str(), f.message.c_str());
    return kFailed;
  }
}

}  // namespace qv::cli
