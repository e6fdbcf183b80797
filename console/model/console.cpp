// The console operations: printing with the fitting rule, print zones and the
// three destinations; the keyboard routines with their echo and "Redo from
// start"; the command interpreter; text record files by file number.
#include "console/model/console.h"

#include <algorithm>
#include <vector>

#include "console/model/terminal.h"
#include "console/records/number_format.h"

namespace qv {

namespace {
constexpr int kZoneWidth = 14;
constexpr int kLastZoneStart = 57;

// Where the zone ending moves a cursor standing at 1-based `col`: the start
// of the next zone, or 0 for "the next row" (from column 57 on).
int next_zone_start(int col) {
  for (int z = 1 + kZoneWidth; z <= kLastZoneStart; z += kZoneWidth) {
    if (z > col) return z;
  }
  return 0;
}

std::uint8_t upper(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(key - 'a' + 'A');
  return static_cast<std::uint8_t>(key);
}

}  // namespace

Console::Console(Platform platform) : platform_(std::move(platform)), files_(platform_.data_dir) {}

Console::~Console() = default;  // open files: appends closed, replacements discarded

void Console::set_text_mode() {
  // The 80 x 25 colour text mode is the only mode there is; selecting it
  // clears the screen as the adapter did.
  screen_.clear(static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_));
}

void Console::clear_screen() {
  screen_.clear(static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_));
}

void Console::set_colors(int fg, int bg, std::optional<int> border) {
  fg_ = std::clamp(fg, 0, 15);
  bg_ = std::clamp(bg, 0, 7);
  if (border) border_ = std::clamp(*border, 0, 15);
}

void Console::locate(int row, int col) { screen_.locate(row, col); }

void Console::print_text(std::string_view text, Ending ending, Dest dest) {
  put_item(text, ending, dest);
}

void Console::print_number(float value, Ending ending, Dest dest) {
  put_item(format_standard(value), ending, dest);
}

void Console::print_masked(std::string_view mask, float value, Ending ending, Dest dest) {
  put_item(format_masked(mask, value), ending, dest);
}

void Console::print_spaces(int n, Dest dest) {
  if (n <= 0) return;
  const std::string blanks(static_cast<std::size_t>(n), ' ');
  if (dest.is_screen()) {
    const auto fg = static_cast<std::uint8_t>(fg_);
    const auto bg = static_cast<std::uint8_t>(bg_);
    for (char c : blanks) screen_.put(static_cast<std::uint8_t>(c), fg, bg);
  } else {
    // Blanks are not an item: no fitting, they simply run on.
    std::string& line = line_of(dest);
    for (char c : blanks) {
      if (line.size() == static_cast<std::size_t>(kCols)) emit_line(dest);
      line.push_back(c);
    }
  }
}

void Console::put_item(std::string_view item, Ending ending, Dest dest) {
  if (dest.is_screen()) {
    put_on_screen(item, ending);
  } else {
    line_of(dest);  // a file that cannot be printed to fails before anything is added
    put_on_line(item, ending, dest);
  }
}

void Console::put_on_screen(std::string_view item, Ending ending) {
  const auto fg = static_cast<std::uint8_t>(fg_);
  const auto bg = static_cast<std::uint8_t>(bg_);
  // Fitting rule: an item that does not fit the rest of the row starts on
  // the next one, unless it already starts at column 1.
  const int used = screen_.used();
  if (used > 0 && static_cast<int>(item.size()) > kCols - used) screen_.newline(fg, bg);
  for (char c : item) screen_.put(static_cast<std::uint8_t>(c), fg, bg);
  switch (ending) {
    case Ending::Newline: screen_.newline(fg, bg); break;
    case Ending::Stay: break;
    case Ending::Zone: {
      const int zone = screen_.wrap_pending() ? 0 : next_zone_start(screen_.col());
      if (zone == 0) {
        screen_.newline(fg, bg);
      } else {
        while (screen_.col() < zone) screen_.put(' ', fg, bg);
      }
      break;
    }
  }
}

void Console::put_on_line(std::string_view item, Ending ending, Dest dest) {
  std::string& line = line_of(dest);
  const int used = static_cast<int>(line.size());
  if (used > 0 && static_cast<int>(item.size()) > kCols - used) emit_line(dest);
  for (char c : item) {
    if (line.size() == static_cast<std::size_t>(kCols)) emit_line(dest);
    line.push_back(c);
  }
  switch (ending) {
    case Ending::Newline: emit_line(dest); break;
    case Ending::Stay: break;
    case Ending::Zone: {
      const int zone = next_zone_start(static_cast<int>(line.size()) + 1);
      if (zone == 0) {
        emit_line(dest);
      } else {
        line.resize(static_cast<std::size_t>(zone - 1), ' ');
      }
      break;
    }
  }
}

std::string& Console::line_of(Dest dest) {
  return dest.is_printer() ? printer_line_ : files_.print_line(dest.file_number());
}

void Console::emit_line(Dest dest) {
  if (dest.is_printer()) {
    std::string text = std::move(printer_line_);
    printer_line_.clear();
    // The screen as it stands is shown while the printer works.
    if (!printout_open_) present();
    printout_open_ = true;
    platform_.printer.write_line(text);
  } else {
    files_.end_print_line(dest.file_number());
  }
}

void Console::end_printout() {
  if (!printout_open_) return;
  printout_open_ = false;
  platform_.printer.end_printout();
}

void Console::present() {
  if (words_held_ && screen_.version() != held_version_) {
    // The screen is about to change under a failed command's words: they
    // are read first.
    if (take_key() == 0) take_key();
  }
  platform_.terminal.present(screen_, border_);
}

int Console::take_key() {
  words_held_ = false;
  return platform_.terminal.get_key();
}

int Console::read_key() {
  end_printout();
  present();
  const int key = take_key();
  if (after_zero_) {
    after_zero_ = false;  // the scan code of an arrow or function key
    return key;
  }
  if (key == 0) after_zero_ = true;
  if (key == kForeignKey) return key;  // a key no screen offers: the question again
  return upper(key);
}

void Console::wait_any_key() {
  end_printout();
  present();
  // An arrow or function key is one key here: both of its codes are taken.
  if (take_key() == 0) take_key();
}

// `foreign_kept`: a character outside the PC set stays in the line (shown as
// "?"), so that a number prompt refuses it; a text prompt drops it, having
// no way to store it.
// The keys are dropped just before the screen is shown, never after: a key
// typed once the message is there is the one that answers it.
void Console::wait_new_key() {
  end_printout();
  platform_.terminal.drop_typed_keys();
  after_zero_ = false;  // the scan code of a key dropped goes with it
  present();
  if (take_key() == 0) take_key();
}

void Console::note(std::string_view text, bool at_once) { platform_.terminal.note(text, at_once); }

std::string Console::edit_line(bool foreign_kept) {
  std::string line;
  const auto fg = static_cast<std::uint8_t>(fg_);
  const auto bg = static_cast<std::uint8_t>(bg_);
  for (;;) {
    present();
    const int key = take_key();
    if (key == kEnterKey) break;
    if (key == 0) {
      take_key();  // arrow and function keys do not edit
    } else if (key == kBackspaceKey || key == kDeleteByte) {
      if (!line.empty()) {
        line.pop_back();
        screen_.erase_back(fg, bg);
      }
    } else if (key == kEscapeKey) {
      while (!line.empty()) {
        line.pop_back();
        screen_.erase_back(fg, bg);
      }
    } else if (key == kForeignKey) {
      if (foreign_kept && line.size() < kMaxTypedLine) {
        line.push_back('?');
        screen_.put('?', fg, bg);
      }
    } else if (key >= 32 && key != kDeleteByte && key <= 255 && line.size() < kMaxTypedLine) {
      // Only printable characters are stored and echoed; control codes
      // typed by mistake are dropped.
      line.push_back(static_cast<char>(key));
      screen_.put(static_cast<std::uint8_t>(key), fg, bg);
    }
  }
  screen_.newline(fg, bg);
  return line;
}

float Console::read_number(std::string_view prompt) {
  end_printout();
  for (;;) {
    std::string shown(prompt);
    shown += "? ";
    put_on_screen(shown, Ending::Stay);
    const std::string line = edit_line(true);
    if (std::optional<float> v = parse_typed_number(line)) return *v;
    put_on_screen("Redo from start", Ending::Newline);
  }
}

std::string Console::read_text(std::string_view prompt) {
  end_printout();
  for (;;) {
    std::string shown(prompt);
    shown += "? ";
    put_on_screen(shown, Ending::Stay);
    std::string line = edit_line(false);
    if (line.find(',') == std::string::npos) {
      const auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos) return {};
      return line.substr(first, line.find_last_not_of(" \t") - first + 1);
    }
    put_on_screen("Redo from start", Ending::Newline);
  }
}

LaunchResult Console::run_command(std::string_view command_line) {
  end_printout();
  present();
  const LaunchResult r =
      platform_.launcher.run(std::string(command_line), platform_.terminal, screen_, fg_, bg_);
  if (r == LaunchResult::Ran || r == LaunchResult::RanSilently) return r;
  if (r == LaunchResult::NotFound) {
    put_on_screen("Bad command or file name", Ending::Newline);
    platform_.terminal.present(screen_, border_);
  }
  // The words of a command that failed stay on the screen until a key,
  // before anything else is shown over them.
  words_held_ = true;
  held_version_ = screen_.version();
  return r;
}

void Console::pause_ms(int ms) {
  end_printout();
  present();
  platform_.terminal.pause_ms(ms);
}

}  // namespace qv
