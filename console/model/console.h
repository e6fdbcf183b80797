// The text console shared by all five programs: the 80 x 25 colour screen, the
// keyboard, the printer, the command interpreter and the text record files, with
// the number forms every screen prints. Screens talk only to this class; which
// terminal, printer and program launcher stand behind it is decided at
// construction (the real ones in a program, the headless ones in tests).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/model/key_codes.h"
#include "console/model/screen.h"
#include "console/model/terminal.h"
#include "console/records/failure.h"
#include "console/records/record_files.h"
#include "console/records/record_types.h"

namespace qv {

class Terminal;
class Printer;
class Launcher;

// How a print operation leaves the cursor.
enum class Ending {
  Newline,  // column 1 of the next row (scrolling from row 25)
  Stay,     // right after the text; a character in column 80 leaves the wrap pending
  Zone,     // start of the next 14-column print zone, or the next row from column 57 on
};

// Where a print operation goes: the screen, the printer, or a file number
// opened for replace or append.
class Dest {
 public:
  static Dest screen() { return Dest(0); }
  static Dest printer() { return Dest(-1); }
  static Dest file(int number) { return Dest(number); }
  bool is_screen() const { return id_ == 0; }
  bool is_printer() const { return id_ == -1; }
  int file_number() const { return id_; }
  bool operator==(const Dest&) const = default;

 private:
  explicit Dest(int id) : id_(id) {}
  int id_;
};

// The pieces of the platform a console runs on; they outlive it.
struct Platform {
  Terminal& terminal;
  Printer& printer;
  Launcher& launcher;
  std::filesystem::path data_dir = ".";  // where the data files live
};

class Console {
 public:
  explicit Console(Platform platform);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Screen.
  void set_text_mode();
  void clear_screen();
  void set_colors(int fg, int bg, std::optional<int> border = std::nullopt);
  void locate(int row, int col);
  void print_text(std::string_view text, Ending ending = Ending::Newline,
                  Dest dest = Dest::screen());
  void print_number(float value, Ending ending = Ending::Newline, Dest dest = Dest::screen());
  void print_masked(std::string_view mask, float value, Ending ending = Ending::Newline,
                    Dest dest = Dest::screen());
  void print_spaces(int n, Dest dest = Dest::screen());

  // Printer shortcuts: one whole printer line, or the end of a printout.
  void print_line(std::string_view text) { print_text(text, Ending::Newline, Dest::printer()); }
  // Ends the printout under way: the printer stream is flushed (a print command
  // closed and waited for). Throws ConsoleError(PrinterNotReady) when the
  // printer could not take it. Called before every wait for the keyboard too.
  void end_printout();

  // Keyboard.
  float read_number(std::string_view prompt);
  std::string read_text(std::string_view prompt);
  int read_key();  // letters upper-cased; arrow and function keys give 0, then a scan code
  void wait_any_key();
  // The same, for a key typed after the screen as it stands was shown: keys
  // typed ahead are dropped first, so that a failure message is read before
  // it goes.
  void wait_new_key();
  // A line of the program's own on the bottom row of what the terminal shows
  // now, even over a program's words (see Terminal::note).
  void note(std::string_view text, bool at_once);

  // Command interpreter: an empty line starts the interactive shell. The
  // words of a command that failed ("Bad command or file name", or what the
  // program itself said) stay on the screen until a key: the next change of
  // the screen waits for one first, unless the flow reads a key itself.
  // Returns how it went, for a flow that says more after a program.
  LaunchResult run_command(std::string_view command_line);

  // Text record files, by number (see RecordFiles).
  RecordFiles& files() { return files_; }
  void open_file(std::string_view name, FileMode mode, int number) {
    files_.open(name, mode, number);
  }
  void close_file(std::initializer_list<int> numbers) { files_.close(numbers); }
  void close_files_together(std::initializer_list<int> numbers) { files_.close_together(numbers); }
  void close_all_files() { files_.close_all(); }
  void abandon_files() { files_.abandon(); }
  void write_record(int number, std::initializer_list<RecordValue> values) {
    files_.write_record(number, values);
  }
  void flush_file(int number) { files_.flush(number); }
  void read_values(int number, std::initializer_list<ValueTarget> targets) {
    files_.read_values(number, targets);
  }
  void read_to_last_record(int number, std::initializer_list<float*> targets) {
    files_.read_to_last_record(number, targets);
  }
  // Reads every record of `count` numbers left in file `from` and writes
  // each as one line to file `to`, as the loop of at_end, read_values and
  // write_record would: each value in file form, one already in that form
  // copied byte for byte. Returns the records written.
  std::size_t copy_records(int from, int to, std::size_t count) {
    return files_.copy_records(from, to, count);
  }
  // The same read loop for a calculation that uses only the newest records:
  // the last `records` records of `count` numbers each (all of them, in a
  // shorter file) handed to `each`, oldest first. Every value of the file is
  // checked as read_to_last_record checks it, but started before any value
  // is read, only those records are converted. On a failure (the same as
  // read_to_last_record's) what `each` was given is to be dropped.
  void read_last_records(int number, std::size_t count, std::size_t records,
                         const std::function<void(std::span<const float>)>& each) {
    files_.read_last_records(number, count, records, each);
  }
  bool at_end(int number) { return files_.at_end(number); }
  bool is_open(int number) const { return files_.is_open(number); }

  // A short fixed pause where the screens count in an empty loop.
  void pause_ms(int ms);

  // Read access for tests and for the terminal backend.
  const Screen& screen() const { return screen_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  int border() const { return border_; }
  const std::filesystem::path& data_dir() const { return platform_.data_dir; }

 private:
  void put_item(std::string_view item, Ending ending, Dest dest);
  void put_on_screen(std::string_view item, Ending ending);
  void put_on_line(std::string_view item, Ending ending, Dest dest);
  void emit_line(Dest dest);
  std::string edit_line(bool foreign_kept);
  void present();
  int take_key();
  std::string& line_of(Dest dest);  // the printer's or a file's line built so far

  Platform platform_;
  Screen screen_;
  int fg_ = 7;
  int bg_ = 0;
  int border_ = 0;
  std::string printer_line_;
  bool printout_open_ = false;
  bool after_zero_ = false;  // the next key is the scan code of a two-code key
  bool words_held_ = false;  // a failed command's words are showing
  std::uint64_t held_version_ = 0;
  RecordFiles files_;
};

// Longest line the keyboard routines accept.
inline constexpr std::size_t kMaxTypedLine = 255;

}  // namespace qv
