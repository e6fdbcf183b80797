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
      {65.44f, 65.44f * 0.01f},                  // a D MARK typed in points
      {185.5f, 185.5f * 0.01f},                  // STERLING in points shows as 1.855
      {2.0001f, 2.0001f * 0.01f}, {2.0f, 2.0f},  // exactly 2 is not scaled
      {1.855f, 1.855f},           {0.6544f, 0.6544f}, {0.0f, 0.0f}, {-3.0f, -3.0f},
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
      {1, 150000, 15000, 15000},    // D MARK: in tens once
      {4, 150000, 15000, 1500},     // CANADA: in tens twice on paper
      {6, 150000, 15000, 1500},     // AUSSIE likewise
      {6, 8000, 8000, 800},         // and even when small
      {2, 100000, 100000, 100000},  // exactly 100000 is not scaled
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

struct ViewCase {
  int currency;
  DailyRecord stored;
  DailyRecord history;   // listing, latest-entry view and history printout
  DailyRecord sterling;  // the STERLING correction form
};

// The history adds CANADA's and AUSSIE's tens to the latest entries'
// scaling; the STERLING correction form shows every volume in tens.
TEST(HistoryScaling, ViewsOfAStoredDay) {
  static const ViewCase kCases[] = {
      {1,
       {910612, 65.44f, 65.81f, 65.22f, 65.7f, 150000, 67890},
       {910612, 65.44f * 0.01f, 65.81f * 0.01f, 65.22f * 0.01f, 65.7f * 0.01f, 15000, 67890},
       {910612, 65.44f * 0.01f, 65.81f * 0.01f, 65.22f * 0.01f, 65.7f * 0.01f, 15000, 67890}},
      {2,
       {910612, .7577f, 2, 2.0001f, .755f, 100000, 123456},
       {910612, .7577f, 2, 2.0001f * 0.01f, .755f, 100000, 123456},
       {910612, .7577f, 2, 2.0001f * 0.01f, .755f, 10000, 123456}},
      {4,
       {910612, .8123f, .815f, .81f, .814f, 50000, 40000},
       {910612, .8123f, .815f, .81f, .814f, 5000, 40000},
       {910612, .8123f, .815f, .81f, .814f, 5000, 40000}},
      {6,
       {910612, .7433f, .746f, .7421f, .7455f, 200000, 31000},
       {910612, .7433f, .746f, .7421f, .7455f, 2000, 31000},
       {910612, .7433f, .746f, .7421f, .7455f, 20000, 31000}},
      {5,
       {910612, 189.88f, 1.9012f, 1.895f, 1.8999f, 100001, 54321},
       {910612, 189.88f * 0.01f, 1.9012f, 1.895f, 1.8999f, 100001 * 0.1f, 54321},
       {910612, 189.88f * 0.01f, 1.9012f, 1.895f, 1.8999f, 100001 * 0.1f, 54321}},
  };
  auto expect_same = [](const DailyRecord& got, const DailyRecord& want) {
    EXPECT_EQ(got.date, want.date);
    EXPECT_EQ(got.open, want.open);
    EXPECT_EQ(got.high, want.high);
    EXPECT_EQ(got.low, want.low);
    EXPECT_EQ(got.close, want.close);
    EXPECT_EQ(got.volume, want.volume);
    EXPECT_EQ(got.open_interest, want.open_interest);
  };
  for (const ViewCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "currency " << c.currency);
    expect_same(history_view(currency(c.currency), c.stored), c.history);
    expect_same(sterling_correction_view(c.stored), c.sterling);
  }
}

}  // namespace
}  // namespace qv
