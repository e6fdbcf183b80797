// The currency table of the support and resistance sheets.
#include "levels/level_currencies.h"

namespace qv {

namespace {
// A fixed table ties each menu number to its daily file, headings and cash form, and hands it out
// as a read-only span. Longer headings get fewer blanks, 38 before YEN but 36 before STERLING on
// the screen.
constexpr LevelCurrency kCurrencies[] = {
    {1, "D MARK.............  1.)", "DM.ASC", true, 37, "D MARK", 18, "D MARK",
     CashForm::Reciprocal},
    {2, "SWISS..............  2.)", "SF.ASC", true, 37, "SWISS", 18, "SWISS'",
     CashForm::Reciprocal},
    {3, "YEN................  3.)", "JY.ASC", true, 38, "YEN", 19, "YEN", CashForm::Reciprocal},
    {4, "CANADA.............  4.)", "CD.ASC", true, 37, "CANADA", 18, "CANADA",
     CashForm::Reciprocal},
    {5, "STERLING...........  5.)", "BP.ASC", false, 36, "STERLING", 17, "STERLING",
     CashForm::Additive},
    {6, "AUSSIE DOLLAR......  6.)", "AD.ASC", true, 37, "AUSSIE", 18, "AUSSIE", CashForm::Additive},
};
}  // namespace

// The span points at static storage, so callers may keep it; its length follows the rows of the
// table.
std::span<const LevelCurrency> level_currencies() { return kCurrencies; }

}  // namespace qv
