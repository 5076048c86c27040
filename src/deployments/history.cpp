/*
 * Prints one page of a pipeline's production deployment history, as JSON or as a table. In table
 * mode the decoder hands each entry to a callback that appends its row, and only the page counters
 * come back. Those counters decide between the "No resources found." ending and the heading lines
 * above the table. Headers and cells are matched by position alone, so both lists must change
 * together.
 */
#include "deployments/history.h"

#include <charconv>
#include <ostream>

#include "app/run_ended.h"
#include "deployments/status.h"
#include "platform/request.h"

namespace lumetra::deployments {

namespace {

// A history page whose entries are handed over one by one as they are read: the members of
// HistoryElement.
struct HistoryRows {
  std::int64_t total_elements = 0;
  std::int64_t number = 0;
  std::int64_t total_pages = 0;
  bool last = false;
  json::ListSink<DeploymentHistoryElement> content;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    // HistoryElement's list reaches these fields by name, so they must keep its names; `content`
    // is a sink here instead of a vector.
    HistoryElement::Members(visitor, self);
  }
};

}  // namespace

output::Headers HistoryHeaders() {
  return {
      {{"Id", "ID"}},
      {{"Name", "NAME"}},
      {{"Version", "VERSION"}},
      {{"Status", "STATUS"}},
      {{"Replicas", "REPLICAS"}},
      {{"Consumers", "CONSUMERS"}},
      {{"Size", "SIZE"}},
      {{"Environment", "ENVIRONMENT"}},
      {{"Project", "PROJECT"}},
      {{"Action By", "ACTION BY"}},
      {{"Date", "DATE"}},
  };
}

void AddHistoryRow(output::Table& table, const DeploymentHistoryElement& entry) {
  table.AddText(entry.id);
  table.AddText(entry.pipeline.name);
  // An int64 takes at most 20 characters, so two numbers and the dot need at most 41 of the 48
  // bytes and neither conversion runs out of room. Versions 3 and 14 give "3.14".
  char version[48];
  char* end = std::to_chars(version, version + 21, entry.pipeline.version_major).ptr;
  *end++ = '.';
  end = std::to_chars(end, version + sizeof version, entry.pipeline.version_minor).ptr;
  table.AddText(std::string_view(version, static_cast<std::size_t>(end - version)));
  // An entry without any status shows an empty cell ("-") and the listing goes on.
  table.AddText(entry.status.empty() ? std::string() : StatusLabel(entry.status.front().label));
  table.AddInt(entry.runtime_configuration.replica_count);  // 0 shows "-"
  table.AddInt(entry.runtime_configuration.actual_consumers);
  table.AddText(SizeWord(entry.runtime_configuration.name));
  table.AddText(entry.environment.name);
  table.AddText(entry.project.name);
  table.AddText(entry.deployed_by.email);
  table.AddText(output::ConvertEpochToDateFormated(entry.deployed_at, "%d/%m/%Y %H:%M"));
  table.EndRow();
}

HistoryElement DecodeHistoryRows(std::string_view body, output::Table& table) {
  HistoryRows rows;
  // Both callbacks refer to the caller's table. A restart assigns a fresh one in place, so rows
  // added before it do not stay beside later ones.
  rows.content.each = [&table](DeploymentHistoryElement&& entry) { AddHistoryRow(table, entry); };
  rows.content.restart = [&table] { table = output::Table(HistoryHeaders(), {}); };
  // A fault also drops rows already added; the zero total returned here makes GetHistoryDeployment
  // end with "No resources found."
  if (json::DecodeRecordInto(body, HistoryElement::kTypeName, rows).fault) {
    table = output::Table(HistoryHeaders(), {});
    return {};
  }
  HistoryElement page;
  page.total_elements = rows.total_elements;
  page.number = rows.number;
  page.total_pages = rows.total_pages;
  page.last = rows.last;
  return page;
}

void GetHistoryDeployment(Context& ctx, const std::string& pipeline_name,
                          std::int64_t major_version, std::int64_t page, std::int64_t size,
                          bool as_json) {
  // Pages are one-based for the user but zero-based in the request: page 1 is sent as 0.
  Result<std::string> body = platform::Send(
      ctx, {"GET",
            platform::RuntimePath(ctx.credentials().realm, {"deploy", pipeline_name, "history"}),
            {{"page", std::to_string(page - 1)},
             {"pipelineMajorVersion", std::to_string(major_version)},
             {"environment", "prod"},
             {"size", std::to_string(size)}}});
  OrEnd(ctx, body, 0);

  if (as_json) {
    Result<json::Json> answer = json::ParseGeneric(*body);
    OrEnd(ctx, answer, "Error unmarshaling deployment history: ", 1);
    (void)output::PrintJson(ctx.out, *answer);
    return;
  }

  output::Table table(HistoryHeaders(), {});
  const HistoryElement history = DecodeHistoryRows(*body, table);
  std::string().swap(*body);  // the rows hold all that is shown
  // Emptiness is judged by the total, not by the rows: a page without entries but with a total of
  // 12 still prints its counters.
  if (history.total_elements == 0) EndWith(ctx, "No resources found.", 0);
  ctx.out << "Page: " << page << "\n"
          << "Size: " << size << "\n"
          << "Total element: " << history.total_elements << "\n"
          << "Total Pages: "
          // Wrap-around arithmetic: an absurd page count cannot overflow.
          << static_cast<std::int64_t>(static_cast<std::uint64_t>(history.total_pages) - 1)
          << "\n\n";
  (void)table.Print(ctx.out);
}

}  // namespace lumetra::deployments
