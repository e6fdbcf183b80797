// What a real terminal receives from QVMAIN: bytes for the first paint of the
// main menu, for the echo of one typed digit and for a redraw of the unchanged
// menu (the return to a menu clears and draws everything again), and the time
// from a key to the painted menu. Runs qvmain in a pseudo-terminal read by
// libvterm, on a fresh copy of the sample data.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tests/e2e/pty_terminal.h"

using namespace qv::e2e;
using Clock = std::chrono::steady_clock;

int main() {
  const auto dir = fresh_sample_copy();
  const auto start = Clock::now();
  PtyTerminal term(program_path("qvmain"), dir, {{"QV_PRINTER", "/dev/null"}});
  term.wait_for("PRESS ANY KEY TO CONTINUE");
  const auto shown = Clock::now();
  term.settle(std::chrono::milliseconds(300));
  std::printf("start to the start-up batch file's banner on the screen: %.2f ms (%zu bytes)\n",
              std::chrono::duration<double, std::milli>(shown - start).count(),
              term.bytes_received());
  term.type(" ");
  term.wait_for("CONTENTS");
  term.type(" ");
  term.wait_for("DISCLAIMER");
  term.type(" ");
  term.wait_for("IMM LATEST ENTRIES");
  term.settle();

  std::size_t before = term.bytes_received();
  auto t0 = Clock::now();
  term.type("M");
  term.wait_for("MAKE A SELECTION", 25);
  auto t1 = Clock::now();
  term.settle();
  std::printf(
      "first paint of the main menu (over the table): %zu bytes, %.2f ms from the key"
      " (the table's closing pause included)\n",
      term.bytes_received() - before, std::chrono::duration<double, std::milli>(t1 - t0).count());

  before = term.bytes_received();
  term.type("7");
  term.wait_for("SELECTION? 7", 25);
  term.settle();
  std::printf("echo of one typed digit: %zu bytes\n", term.bytes_received() - before);
  term.type("\b");
  term.settle();

  // Enter alone is choice 0: the menu is cleared and drawn again, unchanged.
  term.type("\r");
  term.settle();
  before = term.bytes_received();
  term.type("\r");
  term.settle(std::chrono::milliseconds(200));
  std::printf("redraw of the unchanged menu: %zu bytes\n", term.bytes_received() - before);

  term.type("18\r");
  term.wait_exit();
  std::filesystem::remove_all(dir);
  return 0;
}
