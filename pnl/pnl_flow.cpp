// The calculator's screens, step by step: three title screens with short
// pauses, then calculations until the trader leaves: start screen, first and
// further purchases, first and further sales, result screen, and the question
// about more calculations.
#include "pnl/pnl_flow.h"

#include <optional>
#include <string_view>

#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "pnl/pnl_calc.h"

namespace qv {

namespace {

// The title screens once counted in empty loops; these short pauses stand in.
constexpr int kTitlePauseMs = 1500;
constexpr int kBuyLowPauseMs = 900;
constexpr int kSellHighPauseMs = 900;

constexpr std::string_view kBuyPrice = "                             Enter price of 'BUYS'";
constexpr std::string_view kSellPrice = "                             Enter price of 'Sells'";
constexpr std::string_view kContracts = "                             How many contracts";

// Bright white on red with a white border: the "Sell High!!" screen.
constexpr ColorRole kSellHighColors{15, 4, 7};

// Clear, set the colours, clear again: how each screen of the calculator starts.
void fresh_screen(Console& con, const ColorRole& colors) {
  con.clear_screen();
  use_colors(con, colors);
  con.clear_screen();
}

void title_screens(Console& con) {
  fresh_screen(con, kScreenColors);
  blank_lines(con, 7);
  con.print_text("                                      QUOVANT");
  blank_lines(con, 1);
  con.print_text("                           COMMODITIES PURCHASE AND SALE");
  con.print_text("                      Gross profit and loss before commissions");
  blank_lines(con, 1);
  con.pause_ms(kTitlePauseMs);

  fresh_screen(con, kScreenColors);
  blank_lines(con, 10);
  con.print_text("                                     Buy Low!!");
  con.pause_ms(kBuyLowPauseMs);

  fresh_screen(con, kSellHighColors);
  blank_lines(con, 10);
  con.print_text("                                    Sell High!!");
  con.pause_ms(kSellHighPauseMs);
}

// The start screen until the trader continues (true) or leaves (false).
// A help program that cannot start is a failure of the program: it ends
// with its reason, as any failure after the titles does.
bool start_screen(Console& con) {
  const auto draw = [&con] {
    fresh_screen(con, kScreenColors);
    blank_lines(con, 4);
    con.print_text("                        Do NOT include any decimal points!!");
    con.print_text("                         Results may be off a few dollars");
    blank_lines(con, 2);
    con.print_text("                             <E>xit <H>elp <C>ontinue");
  };
  for (;;) {
    draw();
    const int key = read_offered_key(con, "ECH", draw);
    if (key != 'H') return key == 'C';
    run_outside_program_over_screen(con, "qvpnlh.exe", StartFailure::EndsProgram);
  }
}

// The first entry of a side needs contracts: 0 asks again on the next line.
float nonzero_contracts(Console& con) {
  for (;;) {
    const float contracts = con.read_number(kContracts);
    if (contracts != 0.0f) return contracts;
  }
}

// Further entries of one side until a price of 0 (Enter twice). Each pass
// adds the entry, then shows the count and the new average for a moment
// before the next pass clears the screen.
SideTotals further_entries(Console& con, SideTotals side, std::string_view price_prompt,
                           TradeSide which) {
  for (;;) {
    con.clear_screen();
    blank_lines(con, 2);
    con.print_text("                          Press <ENTER> Twice When Done");
    blank_lines(con, 2);
    const float price = con.read_number(price_prompt);
    const float contracts = con.read_number(kContracts);
    side = value_or_stop(add_to_side(side, TradeEntry{price, contracts}));
    const float average = value_or_stop(side_average(side, which));
    con.print_number(side.count);
    con.print_number(average);
    if (price == 0.0f) return side;
  }
}

// The purchases; none when the first price is 0 (back to the start screen).
std::optional<SideTotals> purchases(Console& con) {
  blank_lines(con, 3);
  const float price = con.read_number(kBuyPrice);
  if (price == 0.0f) return std::nullopt;
  const float contracts = nonzero_contracts(con);
  const SideTotals first = value_or_stop(open_side(TradeEntry{price, contracts}));
  return further_entries(con, first, kBuyPrice, TradeSide::Buys);
}

// The sales: at least one is required.
SideTotals sales(Console& con) {
  float price = 0.0f;
  while (price == 0.0f) {
    con.clear_screen();
    blank_lines(con, 2);
    con.print_text("                        Do NOT Include any Decimal Points!!");
    blank_lines(con, 2);
    price = con.read_number(kSellPrice);
  }
  const float contracts = nonzero_contracts(con);
  const SideTotals first = value_or_stop(open_side(TradeEntry{price, contracts}));
  return further_entries(con, first, kSellPrice, TradeSide::Sells);
}

void result_screen(Console& con, const PnlResult& r) {
  con.clear_screen();
  blank_lines(con, 2);
  con.print_text("                                    QUOVANT");
  blank_lines(con, 2);
  con.print_masked("       Longs  Average---------->#######.##", r.long_average);
  con.print_text("       Number of Buys---------->", Ending::Stay);
  con.print_number(r.buy_count);
  con.print_masked("       Shorts Average---------->#######.##", r.short_average);
  con.print_text("       Number of Sells--------->", Ending::Stay);
  con.print_number(r.sell_count);
  blank_lines(con, 1);
  switch (position_kind(r.position)) {
    case PositionKind::Flat: con.print_text("       Position----------------> Flat"); break;
    case PositionKind::Long:
      con.print_text("       Long Position----------->", Ending::Stay);
      con.print_number(r.position);
      break;
    case PositionKind::Short:
      con.print_text("       Short Position----------> ", Ending::Stay);
      con.print_number(r.position);
      break;
  }
  blank_lines(con, 2);
  con.print_masked("       P and S --------------->$#######.#", r.p_and_s);
  blank_lines(con, 2);
  con.print_text("                       Would you like to do more calculations?");
  con.print_text("                        If so, press <Y>   If not, press <N> ");
}

// True for another calculation. "N" leaves white on black on a cleared
// screen; any other key leaves the result on the screen.
bool more_calculations(Console& con) {
  const int key = con.read_key();
  if (key == 'Y') {
    con.clear_screen();
    return true;
  }
  if (key == 'N') {
    con.clear_screen();
    use_colors(con, kShellColors);
    con.clear_screen();
  }
  return false;
}

void calculations(Console& con) {
  for (;;) {
    if (!start_screen(con)) return;
    const std::optional<SideTotals> buys = purchases(con);
    if (!buys) continue;
    const SideTotals sells = sales(con);
    // Every figure is worked out before the screen is drawn, so a result
    // too large never leaves half a result screen behind.
    const PnlResult result = value_or_stop(compute_result(*buys, sells));
    result_screen(con, result);
    if (!more_calculations(con)) return;
  }
}

}  // namespace

void run_pnl(Console& con) {
  title_screens(con);
  // From here on any failure ends the program, with its reason shown.
  try {
    calculations(con);
  } catch (const CalculationStopped<PnlError>& stop) {
    // Every figure stops here: the calculator's error route is its end.
    show_message(con, pnl_error_text(stop.why));
  } catch (const ConsoleError& err) {
    show_failure(con, err);
  }
}

}  // namespace qv
