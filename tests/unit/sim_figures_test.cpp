// Paging and metrics windows of the simulator.
#include <gtest/gtest.h>

#include "sim/metrics.h"
#include "sim/shapes.h"

namespace lumetra::sim {
namespace {

TEST(SimPaging, PagesFollowTheQuery) {
  struct Case {
    int items;
    std::int64_t page, size;
    std::vector<int> content;
    std::int64_t total_pages;
    bool first, last;
  };
  const Case cases[] = {
      {0, 0, 10, {}, 0, true, true},
      {25, 0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, true, false},
      {25, 2, 10, {20, 21, 22, 23, 24}, 3, false, true},
      {25, 3, 10, {}, 3, false, true},  // past the end: empty, still the last
      {20, 1, 10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 2, false, true},
      {3, 1, 1, {1}, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, page " + std::to_string(c.page));
    std::vector<std::size_t> made;
    const Json page = PageOf(static_cast<std::size_t>(c.items), c.page, c.size, [&](std::size_t i) {
      made.push_back(i);
      return Json(i);
    });
    EXPECT_EQ(Json(made), page["content"]) << "only this page's items are made";
    EXPECT_EQ(page["content"], Json(c.content));
    EXPECT_EQ(page["totalPages"], c.total_pages);
    EXPECT_EQ(page["totalElements"], c.items);
    EXPECT_EQ(page["number"], c.page);
    EXPECT_EQ(page["first"], c.first);
    EXPECT_EQ(page["last"], c.last);
  }
}

Deployment Running() {
  Deployment d;
  d.id = "dep-1";
  d.status = "SERVICE_ACTIVE";
  d.replicas = 2;
  d.available = 2;
  return d;
}

TEST(SimMetrics, FiguresFollowTheWindow) {
  const std::int64_t end = 1'800'000'000;
  const Json two_hours = ComputeMetrics(Running(), end - 7200, end);
  EXPECT_EQ(two_hours, ComputeMetrics(Running(), end - 7200, end)) << "same window, same figures";
  const Json one_day = ComputeMetrics(Running(), end - 86400, end);
  EXPECT_GT(one_day["executions"]["total"].get<std::int64_t>(),
            two_hours["executions"]["total"].get<std::int64_t>() * 6);
  const Json shifted = ComputeMetrics(Running(), end - 7200 + 60, end + 60);
  EXPECT_NE(shifted, two_hours);
  EXPECT_LE(two_hours["errors"]["total"], two_hours["executions"]["total"]);
  EXPECT_NE(two_hours["cpu"]["avg"].get<std::string>().find('%'), std::string::npos);
  EXPECT_EQ(ComputeMetrics(Running(), end, end)["executions"]["total"], 0) << "empty window";
}

TEST(SimMetrics, DeploymentsThatDoNotRunHaveNoFigures) {
  for (const char* status : {"SERVICE_ERROR", "NOT_DEPLOYED", "DELETING"}) {
    Deployment d = Running();
    d.status = status;
    const Json figures = ComputeMetrics(d, 0, 3600);
    EXPECT_EQ(figures["cpu"]["avg"], "") << status;
    EXPECT_EQ(figures["executions"]["total"], 0) << status;
  }
}

}  // namespace
}  // namespace lumetra::sim
