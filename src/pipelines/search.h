#pragma once

#include <cstdint>
#include <string>

#include "app/context.h"
#include "output/printer.h"
#include "pipelines/records.h"
#include "platform/request.h"

namespace lumetra::pipelines {

// What the listing asks the platform for.
struct SearchQuery {
  std::int64_t page = 1;  // counted from 1, as the user gives it
  std::string name;
  std::string project_id;
  std::string project_name;
  std::string version_major;
  std::string version_minor;
  bool archived = false;
  bool show_versions = false;
};

// The search request: GET ".../pipelines/search" of the current realm with page (minus one),
// name, versionMajor, versionMinor, disabled, includeHistory and, when given, projectIdOrName.
platform::ApiRequest SearchRequest(const Context& ctx, const SearchQuery& query);

// The five listing columns and the rows of one page (one per history entry, or one for the
// latest version when there is no history; the major version always from "_id").
output::Headers SearchHeaders();
output::Values SearchRows(const Pipeline& page);

// Prints one page of the search (table and footer, or the platform's JSON). The flowspec and
// allspecs switches only print a hint, since they need a pipeline identifier. Failures print
// their message and end the run with status 0.
void GetPipelineSearch(Context& ctx, const SearchQuery& query, bool flowspec, bool allspecs,
                       bool as_json);

// Sends `request` and prints the page; "No resources found." is returned as an error.
MaybeError GetPipelineTable(Context& ctx, const platform::ApiRequest& request, bool as_json);

}  // namespace lumetra::pipelines
