// Realm reports: licence figures, the environments, the deployments' usage and metrics.
#include <map>

#include "sim/metrics.h"
#include "sim/routes.h"
#include "sim/seed.h"
#include "sim/shapes.h"

namespace lumetra::sim {
namespace {

// A deployment counts against the licence while it holds (or is getting) its replicas.
bool Counted(const Deployment& d) {
  return d.status != "SERVICE_ERROR" && d.status != "NOT_DEPLOYED" && d.status != "DELETING";
}

std::int64_t Rtu(const Deployment& d) {
  // Uses the wanted replicas, not the available ones: a medium deployment with 3 replicas is 3 * 2
  // = 6 even when one of them is down.
  return d.replicas * RtuPerReplica(d.size_name);
}

struct Usage {
  std::int64_t pipelines = 0;
  std::int64_t rtu = 0;
};

// Usage by environment, optionally of one project.
std::map<std::string, Usage> UsageOf(const Realm& realm, const std::string* project = nullptr) {
  std::map<std::string, Usage> usage;
  // Indexing creates a zero entry, so an environment without deployments still appears in the
  // reports and at() in ProjectFigures finds it.
  for (const std::string& environment : kEnvironments) usage[environment];
  for (const Deployment& d : realm.deployments) {
    if (!Counted(d) || (project != nullptr && d.project != *project)) continue;
    usage[d.environment].pipelines += 1;
    usage[d.environment].rtu += Rtu(d);
  }
  return usage;
}

// The member that holds the figures is named after the plan, and a plan that matches none of the
// names tested here is reported as pipeline based.
Json LicenceFigures(const Realm& realm) {
  const Licence& licence = realm.licence;
  const std::map<std::string, Usage> usage = UsageOf(realm);
  Json answer = {{"planName", licence.plan}};
  if (licence.plan == "Subscription Based Model" || licence.plan == "Unbundle Based Model") {
    Json environments = Json::object();
    // The pipeline allowance is the same figure for each environment, set against what that
    // environment alone uses; the RTU allowance has one figure for prod and one for the rest.
    for (const auto& [name, used] : usage) {
      environments[name] = {
          {"subscription",
           {{"allowedPipeline", licence.contracted_pipelines}, {"usedPipeline", used.pipelines}}},
          {"rtu",
           {{"allowedRtu",
             name == "prod" ? licence.contracted_rtu_prod : licence.contracted_rtu_test},
            {"usedRtu", used.rtu}}}};
    }
    answer["subscriptionBasedModel"] = {{"environment", environments}};
    return answer;
  }
  // Capacity: credits are runtime units; pipeline based: one licence per deployed pipeline.
  const bool capacity = licence.plan == "Capacity Based Model";
  Json environments = Json::object();
  std::int64_t deployed = 0;
  for (const auto& [name, used] : usage) {
    // Two medium deployments with 3 replicas each cost 2 * 3 * 2 = 12 licences in the capacity
    // plan and 2 in the pipeline based plan.
    const std::int64_t licences = capacity ? used.rtu : used.pipelines;
    deployed += licences;
    environments[name] = {{"usedPipeline", used.pipelines}, {"licensesDeployed", licences}};
  }
  // All environments draw on one pool, so their sum is subtracted. A realm above its licences
  // shows 0 available: with 60 licences and 65 deployed, the -5 becomes 0.
  answer[capacity ? "capacityBasedModel" : "pipelineBasedModel"] = {
      {"environment", environments},
      {"licenses", licence.licenses},
      {"licensesAvailable", std::max<std::int64_t>(0, licence.licenses - deployed)}};
  return answer;
}

Json ProjectFigures(const Realm& realm) {
  Json projects = Json::array();
  for (const Project& p : realm.projects) {
    // Each project costs a full pass over the deployments, which are matched by project name. at()
    // throws for a missing key, so kEnvironments must contain both test and prod.
    const std::map<std::string, Usage> usage = UsageOf(realm, &p.name);
    projects.push_back({{"name", p.name},
                        {"id", p.id},
                        {"pipelineUsageTest", usage.at("test").pipelines},
                        {"rtuUsageTest", usage.at("test").rtu},
                        {"pipelineUsageProd", usage.at("prod").pipelines},
                        {"rtuUsageProd", usage.at("prod").rtu}});
  }
  return {{"projectsInformation", {{"projects", projects}}}, {"planName", realm.licence.plan}};
}

Json DeploymentUsage(const Realm& realm) {
  Json list = Json::array();
  for (const Deployment& d : realm.deployments) {
    if (!Counted(d)) continue;
    // Stays empty when no project has the deployment's project name.
    std::string description;
    for (const Project& p : realm.projects) {
      if (p.name == d.project) description = p.description;
    }
    // The part before the first dash is the size: "medium-prod" becomes "medium", then "MEDIUM".
    // Without a dash find returns npos and the whole name is kept.
    std::string size = d.size_name.substr(0, d.size_name.find('-'));
    for (char& c : size) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    list.push_back({{"environment", d.environment},
                    {"pipelineName", d.name},
                    {"size", size},
                    {"replica", d.replicas},
                    {"rtu", Rtu(d)},
                    {"projectName", d.project},
                    {"projectDescription", description},
                    {"concurrentExecution", d.consumers},
                    {"pipelineVersion", std::to_string(d.major) + "." + std::to_string(d.minor)}});
  }
  return {{"deployments", list}};
}

Answer Metrics(Call& call) {
  const std::string& environment = EnvironmentQuery(call);
  const std::int64_t major = IntQuery(call, "pipelineVersionMajor", 0, 1'000'000);
  const std::int64_t start = IntQuery(call, "start", 0, 100'000'000'000);
  const std::int64_t end = IntQuery(call, "end", 0, 100'000'000'000);
  if (end < start) BadRequest("end must not be before start");
  // 31 * 24 * 3600 is 2,678,400, so start and end count seconds, whereas the stored times are
  // seeded in milliseconds. A window of exactly 31 days passes, and so does one with start equal
  // to end.
  if (end - start > 31LL * 24 * 3600) BadRequest("The window must not be longer than 31 days");
  const std::string& name = call.Query("pipelineName");
  // A deployment is found by name, major and environment; the minor is not part of the request and
  // the status is not tested, so one in SERVICE_ERROR is answered too. The first match wins.
  for (const Deployment& d : call.realm->deployments) {
    if (d.name == name && d.major == major && d.environment == environment) {
      return {200, Json{{"realm", call.realm->name},
                        {"environment", environment},
                        {"pipelineName", d.name},
                        {"pipelineVersionMajor", d.major},
                        {"deploymentId", d.id},
                        {"status", d.status},
                        {"start", start},
                        {"end", end},
                        {"metrics", ComputeMetrics(d, start, end)}}};
    }
  }
  // NotFound must not return, as the function has no answer to give after it.
  NotFound("No deployment of " + name + " " + std::to_string(major) + " in " + environment);
}

}  // namespace

void AddReportRoutes(std::vector<Route>& routes) {
  routes.push_back({"GET",
                    "/runtime/realms/{realm}/info/license",
                    Access::kAccount,
                    {"environment"},
                    {"projectsInformation"},
                    false,
                    false,
                    [](Call& call) {
                      if (call.Query("environment") != "all") BadRequest("environment must be all");
                      // projectsInformation is optional, so its presence is tested before it is
                      // read; absent or false leads to the licence figures.
                      if (call.HasQuery("projectsInformation") &&
                          BoolQuery(call, "projectsInformation")) {
                        return Answer{200, ProjectFigures(*call.realm)};
                      }
                      return Answer{200, LicenceFigures(*call.realm)};
                    }});
  routes.push_back({"GET",
                    "/runtime/realms/{realm}/projects/deployments/all",
                    Access::kAccount,
                    {},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      return Answer{200, DeploymentUsage(*call.realm)};
                    }});
  routes.push_back({"GET",
                    "/design/realms/{realm}/environments",
                    Access::kAccount,
                    {},
                    {},
                    false,
                    false,
                    [](Call&) {
                      // The handler ignores the realm: the list comes from kEnvironments and is
                      // the same for all.
                      Json list = Json::array();
                      for (const std::string& name : kEnvironments)
                        list.push_back({{"name", name}});
                      return Answer{200, list};
                    }});
  routes.push_back({"GET",
                    "/runtime/realms/{realm}/metrics/current",
                    Access::kAccount,
                    {"pipelineName", "pipelineVersionMajor", "environment", "start", "end"},
                    {},
                    false,
                    false,
                    Metrics});
}

}  // namespace lumetra::sim
