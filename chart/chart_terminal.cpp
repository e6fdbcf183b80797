// The chart's terminal: the session's grid handed to the console's cell
// screen with each role's look, and the keys typed handed back.
#include "chart/chart_terminal.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/platform/cell_screen.h"
#include "console/platform/terminal_session.h"
#include "console/records/failure.h"

namespace qv::chart {

namespace {

// The look of each role: its colour (or the terminal's own) and emphasis.
Look look_of(Role role) {
  switch (role) {
    case Role::Text: return {};
    case Role::Up: return {Ink::Green};
    case Role::Down: return {Ink::Red};
    case Role::Axis: return {};
    case Role::Cursor: return {Ink::Cyan};
    case Role::Pivot: return {Ink::Yellow, true};
    case Role::Resistance: return {Ink::Magenta};
    case Role::Support: return {Ink::Cyan};
    case Role::Fibonacci: return {Ink::Blue};
    case Role::Average: return {Ink::Yellow, true};
    case Role::Panel: return {Ink::Own, false, false, true};
    case Role::Zone: return {Ink::Yellow, true};
    case Role::Warning: return {Ink::Red, true};
    case Role::SecondAverage: return {Ink::White, true};
    case Role::Contract: return {Ink::Magenta, true};
    case Role::Volume: return {Ink::Blue};
    case Role::OpenInterest: return {Ink::Yellow};
    case Role::Rsi: return {Ink::Cyan, true};
  }
  return {};
}

void show(CellScreen& screen, const Grid& grid) {
  std::vector<TextCell> cells(static_cast<std::size_t>(grid.width() * grid.height()));
  for (int r = 0; r < grid.height(); ++r) {
    Look before;
    for (int c = 0; c < grid.width(); ++c) {
      const Cell& cell = grid.at(r, c);
      Look look = look_of(cell.role);
      // A blank shows no ink: it takes the look of the cell before it, so
      // that the colour is not switched off and on again around it (the
      // bytes of a step or a scroll are those of the cells that change). A
      // reversed look shows its blanks, and is kept.
      if (cell.ch == U' ' && !look.reverse && !before.reverse) look = before;
      cells[static_cast<std::size_t>(r * grid.width() + c)] = {cell.ch, look};
      before = look;
    }
  }
  screen.show(cells, grid.width());
}

// The chart's key for the console key code at keys[*i] (an arrow or other
// special key is 0 then its scan code, both taken).
Key key_at(const std::vector<int>& keys, std::size_t* i) {
  const int code = keys[*i];
  if (code != 0) return key_of_char(code);
  if (*i + 1 >= keys.size()) return Key::Other;
  switch (keys[++*i]) {
    case 75: return Key::Left;
    case 77: return Key::Right;
    case 73: return Key::PageUp;
    case 81: return Key::PageDown;
    case 71: return Key::Home;
    case 79: return Key::End;
    default: return Key::Other;
  }
}

}  // namespace

int run_in_terminal(ChartSession& session, Printer& printer, TerminalChoices choices) {
  TerminalSession terminal;
  std::string why;
  if (!terminal.start(&why)) {
    std::fprintf(stderr, "qvchart: %s\n", why.c_str());
    return 1;
  }
  CellScreen screen(terminal);
  const Glyphs glyphs = !choices.ascii && terminal.unicode() ? Glyphs::Unicode : Glyphs::Ascii;
  try {
    session.resize(screen.cols(), screen.rows());
    show(screen, session.draw(glyphs));
    session.begin_count();
    for (;;) {
      const Typed typed = screen.wait(session.ready_fd());
      if (typed.stop) return 130;
      if (typed.resized) session.resize(screen.cols(), screen.rows());
      bool changed = typed.resized;
      // The count of a long file, taken beside the chart, has come in.
      if (typed.also && session.poll()) changed = true;
      // Every key there is, then one paint.
      for (std::size_t i = 0; i < typed.keys.size(); ++i) {
        changed = true;
        // The character itself, for a line typed on the status line.
        const int code = typed.keys[i];
        const char32_t typed_char = code > 0 ? static_cast<char32_t>(code) : 0;
        if (!session.key(key_at(typed.keys, &i), &printer, typed_char)) return 0;
      }
      if (changed) show(screen, session.draw(glyphs));
    }
  } catch (const Interrupted&) {
    // A stop asked for while the chart was printing.
    return 130;
  }
}

}  // namespace qv::chart
