// Tables whose trailing columns are dropped after the rows were added print as if built with
// the kept columns alone.
#include <gtest/gtest.h>

#include <sstream>

#include "output/table.h"

namespace lumetra::output {
namespace {

// The order matters: Built takes its columns from the front, and the cells in kRows follow the
// same order.
const Headers kFive = {{{"name", "NAME"}},
                       {{"email", "EMAIL"}},
                       {{"status", "STATUS"}},
                       {{"rule", "AUTHENTICATION-RULE"}},
                       {{"access", "AUTHORIZATION"}}};

// Rows with empty cells, placeholders, wide characters, escapes and trailing cells wider than
// the kept ones.
const std::vector<std::vector<std::string>> kRows = {
    {"Ana Lima", "ana@example.com", "Ok", "Lumetra/IdP", "In one or more Lumetra groups"},
    {"", "a\tb@example.com", "", "", ""},
    {"José Müller 日本", "", "Locked login", "IdP only", "Authorization not defined"},
};

// An error becomes text, so two tables that fail to print can still be compared by their messages.
std::string Printed(const Table& table) {
  std::ostringstream out;
  const MaybeError error = table.Print(out);
  return error ? "error: " + error->message() : out.str();
}

// Builds a table from the first columns of kFive, at most 5, giving each row exactly that many
// cells before it is ended.
Table Built(std::size_t columns, const Headers& placeholders) {
  Table table(Headers(kFive.begin(), kFive.begin() + static_cast<std::ptrdiff_t>(columns)),
              placeholders);
  for (const auto& row : kRows) {
    for (std::size_t i = 0; i < columns; ++i) table.AddText(row[i]);
    table.EndRow();
  }
  return table;
}

TEST(TableKeepColumns, PrintsAsATableOfTheKeptColumns) {
  const Headers placeholders = {{{"status", "none"}}, {{"access", "n/a"}}};
  // Covers both ends: 0 drops every column, 5 drops none. The "access" placeholder belongs to a
  // dropped column in all runs but the last.
  for (std::size_t kept = 0; kept <= 5; ++kept) {
    SCOPED_TRACE(kept);
    Table table = Built(5, placeholders);
    table.KeepColumns(kept);
    EXPECT_EQ(table.column_count(), kept);
    EXPECT_EQ(Printed(table), Printed(Built(kept, placeholders)));
  }
  // Widths come from the kept columns: the longest name has 14 characters, so 14 + 3 = 17, and the
  // escaped tab makes the longest address 16, so 19.
  Table three = Built(5, {});
  three.KeepColumns(3);
  EXPECT_EQ(Printed(three),
            "NAME             EMAIL              STATUS\n"
            "---              ---                ---\n"
            "Ana Lima         ana@example.com    Ok\n"
            "-                a\\tb@example.com   -\n"
            "José Müller 日本   -                  Locked login\n");
}

TEST(TableKeepColumns, RowsAddedAfterwardsHaveTheKeptColumns) {
  Table table = Built(5, {});
  table.KeepColumns(2);
  // After the cut a row is complete with two cells.
  table.AddText("Bob");
  table.AddText("bob@example.com");
  table.EndRow();
  const std::string text = Printed(table);
  // Starting at size - 2 skips the final line break, so the search finds the one before the last
  // row.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            "Bob              bob@example.com\n");
}

}  // namespace
}  // namespace lumetra::output
