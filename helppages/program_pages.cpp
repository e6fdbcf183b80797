// The pages of QVPNLH and RSI: the P and S and R.S.I. texts of the help
// guide, at the same rows and columns.
#include "helppages/pages.h"
#include "helptext/shared_pages.h"

namespace qv {

const HelpPage& pnl_help_page() {
  static const HelpPage page{kProfitHelpTitle, kProfitHelpLines};
  return page;
}

const HelpPage& rsi_help_page() {
  static const HelpPage page{kRsiHelpTitle, kRsiHelpLines};
  return page;
}

}  // namespace qv
