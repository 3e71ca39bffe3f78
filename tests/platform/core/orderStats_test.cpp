#include "platform/core/orderStats.h"

#include <gtest/gtest.h>

#include <vector>

using platform::median;
using platform::percentile;

TEST(OrderStats, MedianAndNearestRankPercentile) {
  struct Case {
    std::vector<double> values;
    double median, p50, p99, p100;
  };
  const Case cases[] = {
      {{}, 0, 0, 0, 0},
      {{3}, 3, 3, 3, 3},
      {{5, 1, 2}, 2, 2, 5, 5},
      // An even count: the median is the mean of the middle two, the 50th percentile the lower.
      {{4, 1, 3, 2}, 2.5, 2, 4, 4},
      {{7, 7, 1, 9}, 7, 7, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    EXPECT_DOUBLE_EQ(median(c.values), c.median);
    EXPECT_DOUBLE_EQ(percentile(c.values, 50), c.p50);
    EXPECT_DOUBLE_EQ(percentile(c.values, 99), c.p99);
    EXPECT_DOUBLE_EQ(percentile(c.values, 100), c.p100);
  }
  // A hundred values: the 99th percentile is the 99th smallest, not the largest.
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  EXPECT_DOUBLE_EQ(percentile(hundred, 99), 99);
  EXPECT_DOUBLE_EQ(percentile(hundred, 0), 1) << "the lowest rank is the smallest value";
}
