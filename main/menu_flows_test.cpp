// Every main-menu choice through the real table of flows and the real
// dispatch: typed at the menu, it reaches its own screen.
#include "main/menu_flows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "main/main_menu.h"
#include "main/program_state.h"
#include "marketdata/currency.h"

namespace qv {
namespace {

using test::framed;

struct Reached {
  const char* keys;  // at the main menu, then on the screen reached
  int row;
  int col;
  std::string text;  // what that screen shows there
};

const Reached kReached[] = {
    // Data entry, past its first screen: the currency's name heads the entry.
    {"1\rC", 3, 35, "D MARK"},
    {"2\rC", 3, 35, "SWISS"},
    {"3\rC", 3, 35, "YEN"},
    {"4\rC", 3, 35, "CANADA"},
    {"5\rC", 3, 35, "STERLING"},
    {"6\rC", 3, 35, "AUSSIE"},
    {"7\r", 5, 29, "CONTRACT HIGHS AND LOWS"},
    {"8\r", 5, 26, "DAILY SUPPORT AND RESISTANCE"},
    {"9\r", 5, 29, "RELATIVE STRENGTH INDEX"},
    {"10\r", 4, 33, "MOVING AVERAGES"},
    {"11\r", 5, 21, "FIBONACCI SUPPORT AND RESISTANCE NUMBERS"},
    {"12\r", 3, 33, "SPOT CONVERTER"},
    {"13\r", 4, 35, "DATA HISTORY"},
    {"14\r", 7, 34, "CHART POINTS"},
};

TEST(MenuFlows, EachChoiceReachesItsScreen) {
  const MenuFlows flows = main_menu_flows();
  for (const Reached& r : kReached) {
    SCOPED_TRACE(r.keys);
    Headless h(r.keys);
    for (const Currency& c : currencies()) {
      h.write_file(c.daily_file, "910612,.6544,.6581,.6522,.657,24561,67890\r\n");
      h.write_file(c.contract_file, ".685,.571\r\n");
    }
    ProgramState state;
    EXPECT_FALSE(h.run([&] { run_main_menu(h.console(), state, flows); }));  // waits there
    EXPECT_EQ(h.row(r.row), framed(r.col, r.text)) << h.text();
  }
}

// The screens of choices 1 to 14 (and the correction menu of 13) lead back
// to the main menu.
TEST(MenuFlows, ScreensLeadBackToTheMainMenu) {
  const struct {
    const char* keys;
  } cases[] = {
      {"1\rM"},    {"7\r8\r"}, {"8\r10\r"},  {"9\r9\r"},      {"10\r9\r"},
      {"11\r9\r"}, {"12\r\r"}, {"13\r10\r"}, {"13\r1\rY8\r"}, {"14\rM"},
  };
  const MenuFlows flows = main_menu_flows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Headless h(c.keys);
    h.write_file("DM.ASC", "");
    h.write_file("CHM.ASC", ".685,.571\r\n");
    ProgramState state;
    EXPECT_FALSE(h.run([&] { run_main_menu(h.console(), state, flows); }));
    test::expect_golden_screen(h, "main_menu");
  }
}

}  // namespace
}  // namespace qv
