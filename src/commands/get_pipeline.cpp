/*
 * Declares the `pipeline` command, which has two paths. With a pipeline ID the handler looks up
 * that one through pipelines::GetPipelineSearchById. Without one it fills a SearchQuery from the
 * filter flags and calls pipelines::GetPipelineSearch. The two spec switches and the JSON switch
 * go to both.
 */
#include "commands/commands.h"
#include "pipelines/detail.h"
#include "pipelines/search.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"pipelines"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("name", 'n', "", "filter pipelines by name");
  flags.String("pipeline-id", '\0', "", "filter pipelines by ID");
  flags.String("pipeline-version-major", '\0', "", "filter pipelines by version major");
  flags.String("pipeline-version-minor", '\0', "", "filter pipelines by version minor");
  flags.String("project-id", '\0', "", "filter pipelines by project id");
  flags.String("project-name", '\0', "", "filter pipelines by project name");
  flags.Bool("show-versions", '\0', false, "show pipelines with versions");
  flags.Bool("archived", 'a', false, "show only archived pipelines");
  // The help says that this and the next switch need the pipeline ID, but no flag rule enforces
  // it. The search path receives both switches as well.
  flags.Bool("flowspec", '\0', false, "show pipeline FlowSpec, require the pipeline-id");
  flags.Bool("allspecs", '\0', false,
             "show all pipeline specs (FlowSpec, TriggerSpec, InSpec, OutSpec), require the "
             "pipeline-id");
  // Pages count from 1 here, and the value reaches the query without a range check.
  flags.Int("page", '\0', 1, "used to page results");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  // A project is chosen by ID or by name, not both. Leaving out both is allowed and puts no
  // project in the query.
  command.MarkFlagsMutuallyExclusive({"project-id", "project-name"});

  command.Run([&ctx](const cli::Invocation& run) {
    bool flowspec = run.GetBool("flowspec");
    bool allspecs = run.GetBool("allspecs");
    bool as_json = run.GetBool("output");
    const std::string& pipeline_id = run.GetString("pipeline-id");
    // The ID takes priority: name, project, version, page, archived and show-versions are ignored
    // without a message when it is set.
    if (!pipeline_id.empty()) {
      pipelines::GetPipelineSearchById(ctx, pipeline_id, flowspec, allspecs, as_json);
      return;
    }
    // Filters that were left out stay as empty strings in the query, so a bare command searches
    // with page 1 and no text filters.
    pipelines::SearchQuery query;
    query.page = run.GetInt("page");
    query.name = run.GetString("name");
    query.project_id = run.GetString("project-id");
    query.project_name = run.GetString("project-name");
    query.version_major = run.GetString("pipeline-version-major");
    query.version_minor = run.GetString("pipeline-version-minor");
    query.archived = run.GetBool("archived");
    query.show_versions = run.GetBool("show-versions");
    pipelines::GetPipelineSearch(ctx, query, flowspec, allspecs, as_json);
  });
}

}  // namespace

void AddGetPipelineCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "pipeline", .short_help = "Get available pipelines", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
