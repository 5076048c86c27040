#include "projects/projects.h"

#include <gtest/gtest.h>

#include "output/json_writer.h"

namespace lumetra::projects {
namespace {

TEST(ProjectList, KeepsObjectsInOrderWithNumbersAsDoubles) {
  json::Json list = ProjectList(R"([{"id": "p1", "name": "A", "count": 3}, 7, null,
                                    {"name": "B"}])");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].at("id"), "p1");
  EXPECT_TRUE(list[0].at("count").is_number_float());
  EXPECT_TRUE(list[1].is_null());
  EXPECT_TRUE(list[2].is_null());
  EXPECT_EQ(list[3].at("name"), "B");
}

TEST(ProjectList, AnswerThatIsNotAListGivesNoProjects) {
  for (const char* body : {"", "not json", "{}", R"({"id": "p1"})", "null", "[]", "\"x\""}) {
    EXPECT_TRUE(ProjectList(body).empty()) << body;
  }
}

TEST(ProjectBody, MembersInOrderAndTextsEncoded) {
  EXPECT_EQ(output::WriteJson(ProjectBody("My \"P\"", "back\\slash\nline", "u+1@example.com"),
                              output::JsonLayout::kCompact),
            R"({"name":"My \"P\"","description":"back\\slash\nline","allowAllUsers":true,)"
            R"("owner":"u+1@example.com"})");
}

}  // namespace
}  // namespace lumetra::projects
