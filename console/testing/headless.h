// The headless console for tests: keys come from a script; the screen can be
// read back as text and colours; printer lines and started command lines are
// recorded; data files live in a fresh temporary folder. When the script runs
// out, the flow ends with ScriptExhausted, so no test can hang.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/console.h"
#include "console/model/terminal.h"

namespace qv {

class ScriptedTerminal : public Terminal {
 public:
  void present(const Screen& screen, int) override {
    ++presents;
    shown = screen;
  }
  int get_key() override;
  // Drops the keys of the script up to the first kTypedLater mark: those
  // were typed ahead and are waiting. Without a mark, every key of the
  // script counts as typed when it is asked for, and none is dropped.
  void drop_typed_keys() override;
  void note(std::string_view text, bool at_once) override {
    notes.push_back({std::string(text), at_once});
  }
  void pause_ms(int ms) override {
    paused_ms += ms;
    if (on_pause) on_pause();
  }
  void suspend(const Screen&, int, int) override { ++suspends; }
  void resume() override {}

  // In a key script: the keys before it were typed ahead (see
  // drop_typed_keys); it is no key itself.
  static constexpr int kTypedLater = -1;
  std::deque<int> keys;
  int dropped = 0;  // keys dropped as typed ahead
  struct Note {
    std::string text;
    bool at_once;
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> notes;
  Screen shown;  // the screen last presented: what the user sees
  // Runs before each key is taken, e.g. to look at what is shown then.
  std::function<void()> before_key;
  // Runs when a key is asked for and the script has none left, before the
  // flow is ended (the headless console notes what is open then).
  std::function<void()> when_keys_run_out;
  // Runs at each pause, e.g. to look at a message that is shown only then.
  std::function<void()> on_pause;
  int presents = 0;
  int suspends = 0;
  int paused_ms = 0;
};

class RecordingPrinter : public Printer {
 public:
  void write_line(const std::string& line) override;
  void end_printout() override;

  std::vector<std::string> lines;  // every line printed, without CR LF
  // Runs for each line as it is printed, e.g. to look at the screen then.
  std::function<void(const std::string&)> on_line;
  int printouts = 0;  // printouts ended with at least one line
  bool ready = true;  // false: every line fails as "printer not ready"
 private:
  bool open_ = false;
};

class RecordingLauncher : public Launcher {
 public:
  LaunchResult run(const std::string& command_line, Terminal& terminal, const Screen& screen,
                   int fg, int bg) override;

  std::vector<std::string> commands;  // every command line, "" for the shell
  // Names (as given, compared case-blind) that resolve to nothing; the console
  // then shows the interpreter's "Bad command or file name".
  std::vector<std::string> missing;
  // Names that run and fail (an error status), their words left on screen.
  std::vector<std::string> failing;
  // Names that run well but show nothing (a batch file without a command).
  std::vector<std::string> silent;
  // Runs while a command "executes", e.g. to change a data file.
  std::function<void(const std::string&)> on_run;
};

class Headless {
 public:
  // `keys` is the key script: each character one key; "\r" is Enter.
  explicit Headless(std::string_view keys = {});
  ~Headless();

  Console& console() { return *console_; }
  void type(std::string_view keys);  // adds keys to the end of the script
  // Runs a flow until it returns (true) or the key script runs out (false).
  bool run(const std::function<void()>& flow);
  // Whether file `number` was open while the flow waited for the key the
  // script did not have: what a flow holds at that step, before the end of
  // the script unwinds it and its scoped files are closed.
  bool open_when_keys_ran_out(int number) const;

  std::string row(int r) const { return console_->screen().row_text(r); }
  std::string trimmed(int r) const { return console_->screen().row_trimmed(r); }
  // The whole screen, one trimmed row per line (25 lines).
  std::string text() const;
  const Cell& cell(int r, int c) const { return console_->screen().at(r, c); }

  const std::filesystem::path& dir() const { return dir_; }
  void write_file(std::string_view name, std::string_view bytes) const;
  std::string read_file(std::string_view name) const;
  bool file_exists(std::string_view name) const;

  ScriptedTerminal terminal;
  RecordingPrinter printer;
  RecordingLauncher launcher;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Console> console_;
  std::vector<int> open_when_keys_ran_out_;
};

// Turns a readable key script into keys: "\r" Enter, "\b" backspace; the
// two-key codes of arrows and function keys are written as "\0" followed by
// the scan code character (e.g. std::string("\0H", 2) for the up arrow).
std::deque<int> to_keys(std::string_view script);

// A whole file's bytes ("" when it cannot be read), for tests.
std::string read_file_bytes(const std::filesystem::path& path);

}  // namespace qv
