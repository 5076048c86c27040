/*
 * Declares the `deployment` command that creates deployments. The handler copies the flag values
 * into a CreateDeploymentOptions and hands it to deployments::CreateDeployment. Apart from the
 * size, the values go on as they were read.
 */
#include "commands/commands.h"
#include "deployments/create.h"
#include "util/strings.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"deployments"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("pipeline-id", '\0', "", "the pipeline id");
  // The replica counts are string flags, so nothing here checks that they are numbers.
  flags.String("replicas", '\0', "1", "the pipeline number of replicas");
  flags.String("minReplicas", '\0', "",
               "the pipeline number of minimum replicas (valid for Consumption Based Model "
               "realms)");
  flags.String("maxReplicas", '\0', "",
               "the pipeline number of maximum replicas (valid for Consumption Based Model "
               "realms)");
  flags.String("pipeline-size", 's', "SMALL", "the pipeline size (SMALL/MEDIUM/LARGE)");
  // The default is empty rather than a number, because the limits named in the help depend on the
  // size. They are not filled in here, so an omitted flag is passed on as an empty string.
  flags.String("consumers", 'c', "",
               "the maximum of consumers on the pipeline to be deployed (Default: SMALL=10 / "
               "MEDIUM=20 / LARGE=40)");
  // Whether this is needed depends on the pipeline, which a fixed required mark cannot express.
  flags.String("instance-name", 'i', "",
               "the pipeline instance name (required when the pipeline is multi instance)");
  flags.String("environment", 'e', "test", "the pipeline environment for deployment");
  flags.Bool("redeploy", '\0', false, "redeploy pipeline");
  flags.Bool("wait", '\0', false,
             "if active waits for the deployment to be completed (Timeout 300 seconds)");
  // The only mandatory flag. Given alone, it asks for one SMALL replica in the "test" environment.
  command.MarkFlagRequired("pipeline-id");
  command.Run([&ctx](const cli::Invocation& run) {
    deployments::CreateDeploymentOptions options;
    options.pipeline_id = run.GetString("pipeline-id");
    options.environment = run.GetString("environment");
    options.instance_name = run.GetString("instance-name");
    // Upper case lets "small" stand for "SMALL", the spelling used by the default and the help
    // text.
    options.size = util::ToUpper(run.GetString("pipeline-size"));
    options.consumers = run.GetString("consumers");
    options.replicas = run.GetString("replicas");
    options.min_replicas = run.GetString("minReplicas");
    options.max_replicas = run.GetString("maxReplicas");
    options.redeploy = run.GetBool("redeploy");
    options.wait = run.GetBool("wait");
    // The options are moved out, so they must not be read after this call.
    deployments::CreateDeployment(ctx, std::move(options));
  });
}

}  // namespace

void AddCreateDeploymentCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "deployment", .short_help = "Create deployments", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
