// A bare ncurses paint of a full screen of text, the floor a chart's first
// paint is measured against: the screen filled, " OI " written on the row
// next to the last as the chart's status line has it, one refresh, then
// waits for q.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  for (int r = 0; r < LINES; ++r) {
    for (int c = 0; c < COLS; ++c) mvaddch(r, c, static_cast<chtype>('0' + (r * 7 + c) % 10));
  }
  mvaddstr(LINES - 2, 2, " OI ");
  refresh();
  while (getch() != 'q') {
  }
  endwin();
  return 0;
}
