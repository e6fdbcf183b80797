// The display scaling of the latest entries table and the copy's volumes.
#include "history/latest_scaling.h"

#include <gtest/gtest.h>

#include "marketdata/currency.h"

namespace qv {
namespace {

struct PriceCase {
  float stored;
  float shown;
};

// Prices over 2 were typed in points; 2 itself and anything below stay.
TEST(LatestScaling, PricesOverTwoBecomeQuotations) {
  static const PriceCase kCases[] = {
      {65.44f, 65.44f * 0.01f},  // a D MARK typed in points
      {185.5f, 185.5f * 0.01f},  // STERLING in points shows as 1.855
      {2.0001f, 2.0001f * 0.01f},
      {2.0f, 2.0f},  // exactly 2 is not scaled
      {1.855f, 1.855f},
      {0.6544f, 0.6544f},
      {0.0f, 0.0f},
      {-3.0f, -3.0f},
  };
  for (const PriceCase& c : kCases) {
    DailyRecord rec{250102, c.stored, c.stored, c.stored, c.stored, 1000, 2000};
    scale_latest_entry(rec);
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(rec.open, c.shown);
    EXPECT_EQ(rec.high, c.shown);
    EXPECT_EQ(rec.low, c.shown);
    EXPECT_EQ(rec.close, c.shown);
    EXPECT_EQ(rec.date, 250102.0f);
    EXPECT_EQ(rec.open_interest, 2000.0f);
  }
}

struct VolumeCase {
  int currency;
  float stored;
  float shown;    // on the screen's record after the display scaling
  float printed;  // on the copy
};

TEST(LatestScaling, VolumesOnTableAndCopy) {
  static const VolumeCase kCases[] = {
      {1, 150000, 15000, 15000},   // D MARK: in tens once
      {4, 150000, 15000, 1500},    // CANADA: in tens twice on paper
      {6, 150000, 15000, 1500},    // AUSSIE likewise
      {6, 8000, 8000, 800},        // and even when small
      {2, 100000, 100000, 100000}, // exactly 100000 is not scaled
      {5, 100001, 100001 * 0.1f, 100001 * 0.1f},
      {3, 24561, 24561, 24561},
      {4, 0, 0, 0},
  };
  for (const VolumeCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "currency " << c.currency << " volume " << c.stored);
    DailyRecord rec{250102, .6544f, .6581f, .6522f, .657f, c.stored, 200000};
    scale_latest_entry(rec);
    EXPECT_EQ(rec.volume, c.shown);
    EXPECT_EQ(rec.open_interest, 200000.0f);  // open interest is never scaled
    EXPECT_EQ(copy_volume(currency(c.currency), rec.volume), c.printed);
  }
}

}  // namespace
}  // namespace qv
