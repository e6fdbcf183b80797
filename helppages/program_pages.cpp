// The pages of QVPNLH and RSI: the P and S and R.S.I. texts of the help
// guide, at the same rows and columns, in the frame one short of the screen
// these two programs draw.
#include "helppages/pages.h"
#include "helptext/shared_pages.h"

namespace qv {

const HelpPage& pnl_help_page() {
  static const HelpPage page{kProfitHelpTitle, kProfitHelpLines, kOneShortFrame};
  return page;
}

const HelpPage& rsi_help_page() {
  static const HelpPage page{kRsiHelpTitle, kRsiHelpLines, kOneShortFrame};
  return page;
}

}  // namespace qv
