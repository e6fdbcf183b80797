// Builds the printed help guide from the same texts as the screens, with the
// differences of the paper copy (headings centred, screen-only lines left
// out, the contents without its P and S line).
#include "guide/guide_printout.h"

#include <algorithm>

#include "console/kit/screen_kit.h"

namespace qv {

namespace {

// The rule that opens every printed page.
constexpr std::size_t kRuleWidth = 77;

void add_empty(std::vector<std::string>& out, int count) {
  for (int i = 0; i < count; ++i) out.emplace_back();
}

const PrintDifference* difference_for(const GuidePage& page, int row) {
  for (const PrintDifference& d : page.differences) {
    if (d.row == row) return &d;
  }
  return nullptr;
}

PrintAs print_as(const GuidePage& page, int row) {
  const PrintDifference* d = difference_for(page, row);
  return d ? d->as : PrintAs::AsShown;
}

// A plain line keeps its place among the text lines; headings and inline
// lines are set apart in their own way.
bool is_plain(PrintAs as) { return as == PrintAs::AsShown || as == PrintAs::Replaced; }

// The printout starts the page's text at the paper's left edge: the
// left-most column of its text lines. Lines further right (a table) keep
// their distance from it.
int left_margin(const GuidePage& page) {
  int margin = 80;
  for (const PageLine& line : page.lines) {
    if (is_plain(print_as(page, line.row))) margin = std::min(margin, line.col);
  }
  return margin;
}

}  // namespace

std::vector<std::string> printed_front_matter() {
  std::vector<std::string> out;
  for (const char* banner_row : title_banner()) out.push_back(indented(5, banner_row));
  add_empty(out, 4);
  out.emplace_back("                           C   U   R   R   E   N   C   Y");
  add_empty(out, 1);
  out.emplace_back("                               T   R   A   D   E   R");
  add_empty(out, 2);
  out.emplace_back("                                H E L P   G U I D E");
  add_empty(out, 1);
  out.push_back(indented(30, title_notice()));
  add_empty(out, 7);

  for (const char* line : printed_subscription()) out.emplace_back(line);
  add_empty(out, 1);
  out.emplace_back("                    Please send subscription fee to:");
  add_empty(out, 1);
  for (const char* line : contact_lines()) out.emplace_back(line);
  add_empty(out, 6);
  return out;
}

std::vector<std::string> printed_page(const GuidePage& page) {
  std::vector<std::string> out;
  if (page.print_title == nullptr) return out;
  out.push_back(std::string(kRuleWidth, '='));
  add_empty(out, 2);
  out.emplace_back(page.print_title);
  add_empty(out, page.empty_after_title);

  const int margin = left_margin(page);
  bool previous_plain = false;  // the printed line before was a plain text line
  int previous_row = 0;         // the screen row of the line before, printed or not
  for (const PageLine& line : page.lines) {
    const PrintAs as = print_as(page, line.row);
    if (as == PrintAs::Omitted) {
      previous_row = line.row;
      continue;
    }
    const bool plain = is_plain(as);
    if (plain && previous_plain) {
      add_empty(out, page.spacing == PrintSpacing::TwoEmptyLines ? 2 : line.row - previous_row - 1);
    }
    if (as == PrintAs::Heading) {
      add_empty(out, 2);
      out.push_back(indented(line.col, line.text));
      add_empty(out, 2);
    } else if (as == PrintAs::Inline) {
      out.emplace_back(line.text);
    } else {
      const char* text = as == PrintAs::Replaced ? difference_for(page, line.row)->text : line.text;
      out.push_back(indented(line.col - margin, text));
    }
    previous_plain = plain;
    previous_row = line.row;
  }
  add_empty(out, page.empty_after_page);
  return out;
}

std::vector<std::string> printed_guide() {
  std::vector<std::string> out = printed_front_matter();
  for (const GuidePage& page : guide_pages()) {
    std::vector<std::string> lines = printed_page(page);
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

std::vector<std::string> printed_closing() {
  std::vector<std::string> out;
  for (const char* line : closing_advert()) out.emplace_back(line);
  for (const char* line : contact_lines()) out.emplace_back(line);
  add_empty(out, 6);
  out.emplace_back("                         WE THANK YOU FOR SUBSCRIBING!!!!");
  return out;
}

}  // namespace qv
