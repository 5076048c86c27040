/*
 * Asks the platform for one page of pipelines and prints it as a table or as JSON.
 * GetPipelineSearch turns down the spec switches, builds the request and ends the run on an error,
 * while GetPipelineTable sends a request, prints the page and hands errors back to its caller.
 * ForEachRow decides which rows a page yields. It feeds both AddRow, which fills the printed
 * table, and RowOf, which builds the values of SearchRows, so the two forms list the same rows in
 * the same order.
 */
#include "pipelines/search.h"

#include <ostream>

#include "app/run_ended.h"
#include "output/table.h"
#include "platform/request.h"

namespace lumetra::pipelines {
namespace {

std::string VersionText(std::int64_t major, std::int64_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

output::Value RowOf(const std::string& name, const SearchVersion& version, std::int64_t major,
                    const std::string& project_name) {
  return {{"Name", name},
          {"PipelineId", version.id},
          {"Version", VersionText(major, version.version_minor)},
          {"ProjectName", project_name},
          {"Archived", version.disabled}};
}

void AddRow(output::Table& table, const std::string& name, const SearchVersion& version,
            std::int64_t major, const std::string& project_name) {
  // The table places cells by position, so these calls must follow the column order of
  // SearchHeaders. EndRow closes the line and sets the column back to the first.
  table.AddText(name);
  table.AddText(version.id);
  table.AddText(VersionText(major, version.version_minor));
  table.AddText(project_name);
  table.AddBool(version.disabled);
  table.EndRow();
}

// Calls `row` with (name, version, major, project name) for each row of the page, in order.
template <class RowFn>
void ForEachRow(const Pipeline& page, RowFn&& row) {
  for (const Content& pipeline : page.content) {
    // Without a history the latest version stands for the pipeline, with the project name of the
    // enclosing record.
    if (pipeline.history.empty()) {
      row(pipeline.id.name, pipeline.latest, pipeline.id.version_major, pipeline.project_name);
      continue;
    }
    // With a history, latest gets no row of its own and each entry brings its own project name.
    // Major 2 with history minors 0, 1 and 2 gives the rows 2.0, 2.1 and 2.2.
    for (const SearchVersion& version : pipeline.history) {
      row(pipeline.id.name, version, pipeline.id.version_major, version.project_name);
    }
  }
}

}  // namespace

platform::ApiRequest SearchRequest(const Context& ctx, const SearchQuery& query) {
  // The platform counts pages from 0; the user's page is taken as given, without a range check
  // (wrapping like the platform's own 64-bit arithmetic instead of overflowing).
  auto zero_based =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(query.page) - std::uint64_t{1});
  // Page 1 is sent as "0" and page 0 as "-1". Empty name and version filters are still sent, as
  // empty values.
  platform::ApiRequest request{
      "GET",
      platform::DesignPath(ctx.credentials().realm, {"pipelines", "search"}),
      {{"page", std::to_string(zero_based)},
       {"name", query.name},
       {"versionMajor", query.version_major},
       {"versionMinor", query.version_minor},
       {"disabled", query.archived ? "true" : "false"},
       {"includeHistory", query.show_versions ? "true" : "false"}}};
  // The identifier wins when both are given; with neither, the parameter is left out altogether.
  const std::string& project = query.project_id.empty() ? query.project_name : query.project_id;
  if (!project.empty()) request.query.emplace_back("projectIdOrName", project);
  return request;
}

output::Headers SearchHeaders() {
  return {{{"Name", "NAME"}},
          {{"PipelineId", "PIPELINE-ID"}},
          {{"Version", "VERSION"}},
          {{"ProjectName", "PROJECT-NAME"}},
          {{"Archived", "ARCHIVED"}}};
}

output::Values SearchRows(const Pipeline& page) {
  output::Values rows;
  ForEachRow(page, [&rows](const std::string& name, const SearchVersion& version,
                           std::int64_t major, const std::string& project_name) {
    rows.push_back(RowOf(name, version, major, project_name));
  });
  return rows;
}

void GetPipelineSearch(Context& ctx, const SearchQuery& query, bool flowspec, bool allspecs,
                       bool as_json) {
  // This ends the run before any request is sent.
  if (flowspec || allspecs) {
    EndWith(ctx,
            "\nThe flowspec or allspecs can only be displayed when the pipeline-id is referenced\n",
            0);
  }
  OrEnd(ctx, GetPipelineTable(ctx, SearchRequest(ctx, query), as_json), 0);
}

MaybeError GetPipelineTable(Context& ctx, const platform::ApiRequest& request, bool as_json) {
  Result<std::string> body = platform::Send(ctx, request);
  if (!body) return body.error();

  // The JSON form returns before the check for an empty page, so a page without pipelines is
  // printed rather than reported as an error. An answer that cannot be parsed prints null.
  if (as_json) {
    Result<json::Json> page = json::ParseGeneric(*body);
    // Printed where it lies: a copy would recurse once per nesting level for nothing.
    if (page) {
      (void)output::PrintJson(ctx.out, *page);
    } else {
      (void)output::PrintJson(ctx.out, json::Json(nullptr));
    }
    return std::nullopt;
  }

  // Members of the wrong type stay empty; the rest of the page is used.
  Pipeline page;
  (void)json::DecodeRecordPartial(*body, Pipeline::kTypeName, page);
  std::string().swap(*body);  // the page's records hold all that is shown
  // A content member of the wrong type also ends up here, since it leaves the list empty.
  if (page.content.empty()) return Error("No resources found.");

  // With no placeholders given, an empty cell shows "-".
  output::Table table(SearchHeaders(), {});
  ForEachRow(page, [&table](const std::string& name, const SearchVersion& version,
                            std::int64_t major, const std::string& project_name) {
    AddRow(table, name, version, major, project_name);
  });
  // The table holds its own text of every cell, so the records can be released before printing;
  // the footer needs only the page's plain numbers.
  std::vector<Content>().swap(page.content);
  (void)table.Print(ctx.out);
  // The last flag starts as false, so an answer without it gets the footer too.
  if (!page.last) {
    // The platform's number counts from 0: number 1 with 25 elements on 3 pages prints "You have
    // 25 pipelines - page 2 of 3". The unsigned addition keeps the largest value from overflowing
    // a signed integer.
    auto page_number =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(page.number) + std::uint64_t{1});
    ctx.out << "\nYou have " << page.total_elements << " pipelines - page " << page_number << " of "
            << page.total_pages << "\n";
  }
  return std::nullopt;
}

}  // namespace lumetra::pipelines
