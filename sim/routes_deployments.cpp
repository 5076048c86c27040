// Runtime side: deployments, their removal, rollback and restore, and their history.
#include <algorithm>

#include "sim/routes.h"
#include "sim/shapes.h"

namespace lumetra::sim {
namespace {

// An empty environment matches any. The pointer leads into realm.deployments, so adding or erasing
// a deployment can leave it dangling.
Deployment* FindDeployment(Realm& realm, const std::string& id, const std::string& environment) {
  for (Deployment& d : realm.deployments) {
    if (d.id == id && (environment.empty() || d.environment == environment)) return &d;
  }
  return nullptr;
}

Deployment* DeploymentOf(Realm& realm, const std::string& name, std::int64_t major,
                         const std::string& environment) {
  for (Deployment& d : realm.deployments) {
    if (d.name == name && d.major == major && d.environment == environment) return &d;
  }
  return nullptr;
}

// Copies the deployment's current values into the history, so callers run it after their changes
// or before an erase. The status is passed in because the entry states the outcome of the action,
// which d.status need not show yet. The push_back can move the entries, so earlier pointers into
// the history must not be used afterwards.
void Record(Call& call, const Deployment& d, const std::string& status) {
  HistoryEntry h;
  h.id = call.state.NewId(*call.realm);
  h.version_id = d.version_id;
  h.name = d.name;
  h.major = d.major;
  h.minor = d.minor;
  h.size_name = d.size_name;
  h.replicas = d.replicas;
  h.consumers = d.consumers;
  h.status = status;
  h.deployed_at = call.state.Now();
  h.by_email = call.login.email;
  for (const User& u : call.realm->users) {
    if (u.email == call.login.email) h.by_name = u.full_name;
  }
  h.environment = d.environment;
  h.project = d.project;
  call.realm->history.push_back(h);
}

// Puts `v` into `d` with the settings stored for it, restarting the deployment.
void Install(Call& call, Deployment& d, const PipelineVersion& v, const std::string& size_name,
             const std::string& kind) {
  // operator[] adds an entry when none is stored, so a version without settings gets the struct's
  // defaults: 1 replica, a minimum of 1 and 10 consumers.
  const RuntimeSettings settings = call.realm->settings[v.id + "|" + d.environment];
  d.version_id = v.id;
  d.name = v.name;
  d.major = v.major;
  d.minor = v.minor;
  d.project = ProjectName(*call.realm, v.project_id);
  d.size_name = size_name;
  d.min_replicas = settings.min_replicas;
  d.replicas = settings.replicas;
  d.consumers = settings.consumers;
  // A pipeline named to fail never comes up.
  d.transition = {v.name.find("fail") != std::string::npos ? "failing" : kind, call.state.Now()};
  // Install itself writes neither status nor available. They are left to this step, which has to
  // come after the transition and the replica counts are set.
  AdvanceDeployment(d, call.state.Now(), call.state.tick());
}

// The checks come before the first change to the deployments, so a refused request adds and alters
// none. A new deployment starts from a fresh record; a forced one reuses the existing record and
// so keeps its id and created_at.
Answer Deploy(Call& call) {
  Realm& realm = *call.realm;
  const std::string& environment = EnvironmentQuery(call);
  const bool force = BoolQuery(call, "forceDeploy");
  const std::string pipeline_id = StringMember(call.body, "pipelineId");
  const std::string configuration_id = StringMember(call.body, "runtimeConfigurationId");
  std::string instance;
  if (call.body.contains("replicaInstanceName")) {
    instance = StringMember(call.body, "replicaInstanceName");
  }
  const PipelineVersion* found = FindVersion(realm, pipeline_id);
  if (found == nullptr) NotFound("Pipeline " + pipeline_id + " not found");
  const PipelineVersion v = *found;
  if (v.disabled) BadRequest("Archived pipelines cannot be deployed");
  const std::string size_name = RuntimeConfigurationName(realm, configuration_id, environment);
  if (size_name.empty()) BadRequest("Unknown runtime configuration " + configuration_id);

  Deployment* existing = DeploymentOf(realm, v.name, v.major, environment);
  if (existing != nullptr && !force) throw Reject{500, "Error deploying to controller"};
  Deployment* d = existing;
  if (d == nullptr) {
    Deployment fresh;
    fresh.id = call.state.NewId(realm);
    fresh.environment = environment;
    fresh.created_at = call.state.Now();
    realm.deployments.push_back(fresh);
    d = &realm.deployments.back();
  }
  d->instance_name = instance;
  Install(call, *d, v, size_name, existing != nullptr ? "redeploying" : "starting");
  // The outcome is logged at once, without waiting for the replicas to come up. Rollback looks for
  // these SERVICE_ACTIVE entries to find a version to return to.
  Record(call, *d, d->transition.kind == "failing" ? "SERVICE_ERROR" : "SERVICE_ACTIVE");
  return {201, DeploymentJson(*d)};
}

// Marks the deployment as deleting and does not erase the record itself. A second request while it
// is in that state gets not found. The history entry is written at the request, not when the
// removal ends.
Answer Delete(Call& call) {
  const std::string& environment = EnvironmentQuery(call);
  Deployment* d = FindDeployment(*call.realm, call.params[0], environment);
  if (d == nullptr || d->transition.kind == "deleting") NotFound("Deployment not found");
  d->transition = {"deleting", call.state.Now()};
  AdvanceDeployment(*d, call.state.Now(), call.state.tick());
  Record(call, *d, "NOT_DEPLOYED");
  return {200, Json::array({DeploymentJson(*d)})};
}

Answer Rollback(Call& call) {
  Realm& realm = *call.realm;
  const std::string& environment = EnvironmentQuery(call);
  const std::int64_t major = IntQuery(call, "pipelineMajorVersion", 0, 1'000'000);
  Deployment* d = FindDeployment(realm, call.Query("deploymentId"), environment);
  if (d == nullptr) NotFound("Deployment not found");
  if (d->name != call.Query("pipelineName") || d->major != major) {
    BadRequest("The deployment does not run that pipeline version");
  }
  // The newest earlier minor that once deployed well.
  const HistoryEntry* previous = nullptr;
  // With 1.4 running and 1.1 and 1.3 once active, 1.3 wins, and the next rollback goes to 1.1.
  // Entries marked SERVICE_ERROR, ROLLBACKED or RESTORED do not count, nor do those whose version
  // can no longer be found.
  for (const HistoryEntry& h : realm.history) {
    if (h.name == d->name && h.major == d->major && h.environment == environment &&
        h.minor < d->minor && h.status == "SERVICE_ACTIVE" &&
        FindVersion(realm, h.version_id) != nullptr &&
        (previous == nullptr || h.minor > previous->minor)) {
      previous = &h;
    }
  }
  // With nothing to go back to, the deployment is removed and the answer has no body. Record comes
  // first because it reads d.
  if (previous == nullptr) {
    Record(call, *d, "NOT_DEPLOYED");
    // Copied because erase_if moves elements while it runs, and d->id could then hold another
    // deployment's id.
    const std::string id = d->id;
    std::erase_if(realm.deployments, [&](const Deployment& x) { return x.id == id; });
    return {204, std::nullopt};
  }
  const PipelineVersion& v = *FindVersion(realm, previous->version_id);
  // Size, replicas and consumers stay as they were. The deployment is settled at once, with all
  // its replicas up and no transition to wait for.
  d->version_id = v.id;
  d->minor = v.minor;
  d->status = "ROLLBACKED";
  d->available = d->replicas;
  d->transition = Transition{};
  Record(call, *d, "ROLLBACKED");
  return {200, DeploymentJson(*d)};
}

// Brings back the version, replicas and consumers of a history entry. The entry is looked up by id
// in the whole realm and the environment comes from the query, so an entry from one environment
// can be restored into another.
Answer Restore(Call& call) {
  Realm& realm = *call.realm;
  const std::string& environment = EnvironmentQuery(call);
  const std::string history_id = StringMember(call.body, "deployHistoryId");
  const HistoryEntry* entry = nullptr;
  for (const HistoryEntry& h : realm.history) {
    if (h.id == history_id) entry = &h;
  }
  if (entry == nullptr) NotFound("Deployment history " + history_id + " not found");
  const PipelineVersion* v = FindVersion(realm, entry->version_id);
  if (v == nullptr) NotFound("Pipeline of that history entry not found");
  // A copy, since Record below grows the history and could leave entry dangling.
  const HistoryEntry restored = *entry;
  Deployment* d = DeploymentOf(realm, v->name, v->major, environment);
  if (d == nullptr) {
    Deployment fresh;
    fresh.id = call.state.NewId(realm);
    fresh.environment = environment;
    fresh.created_at = call.state.Now();
    realm.deployments.push_back(fresh);
    d = &realm.deployments.back();
  }
  d->version_id = v->id;
  d->name = v->name;
  d->major = v->major;
  d->minor = v->minor;
  d->project = ProjectName(realm, v->project_id);
  // The part before the first hyphen is kept and the target environment is put behind it:
  // small-test restored into prod becomes small-prod. A name without a hyphen is kept whole.
  const std::string size = restored.size_name.substr(0, restored.size_name.find('-'));
  d->size_name = size + "-" + environment;
  d->replicas = restored.replicas;
  // Keeps the minimum from exceeding the replica count: a minimum of 3 with 2 restored replicas
  // drops to 2.
  d->min_replicas = std::min(d->min_replicas, restored.replicas);
  d->consumers = restored.consumers;
  d->status = "RESTORED";
  d->available = d->replicas;
  d->transition = Transition{};
  Record(call, *d, "RESTORED");
  return {200, DeploymentJson(*d)};
}

Answer History(Call& call) {
  const std::int64_t page = IntQuery(call, "page", 0, 1'000'000);
  const std::int64_t size = IntQuery(call, "size", 1, 1000);
  const std::int64_t major = IntQuery(call, "pipelineMajorVersion", 0, 1'000'000);
  const std::string& environment = EnvironmentQuery(call);
  std::vector<const HistoryEntry*> entries;
  for (const HistoryEntry& h : call.realm->history) {
    if (h.name == call.params[0] && h.major == major && h.environment == environment) {
      entries.push_back(&h);
    }
  }
  // Newest first; entries with the same time keep the order in which they were recorded.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto* a, const auto* b) { return a->deployed_at > b->deployed_at; });
  return {200, PageOf(entries.size(), page, size,
                      [&](std::size_t i) { return HistoryJson(*entries[i]); })};
}

Answer List(Call& call) {
  const std::string& environment = call.Query("environment");
  if (!environment.empty()) EnvironmentQuery(call);
  std::vector<const Deployment*> found;
  for (const Deployment& d : call.realm->deployments) {
    // A deployment must pass each filter that is given. Project and status must be equal, while
    // the pipeline name only has to contain the text, whatever its case.
    if (!environment.empty() && d.environment != environment) continue;
    if (call.HasQuery("projectName") && d.project != call.Query("projectName")) continue;
    if (call.HasQuery("pipelineName") &&
        !ContainsIgnoringCase(d.name, call.Query("pipelineName"))) {
      continue;
    }
    if (call.HasQuery("status") && d.status != call.Query("status")) continue;
    found.push_back(&d);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
    return std::tie(a->name, a->major, a->environment) <
           std::tie(b->name, b->major, b->environment);
  });
  Json list = Json::array();
  for (const Deployment* d : found) list.push_back(DeploymentJson(*d));
  return {200, list};
}

}  // namespace

// In each entry the first list holds the query names the handler relies on, the second those it
// can do without. The first flag is true where the handler reads the body, the second where it
// changes the realm. In the handlers params[0] is the {id} or {name} part, not {realm}.
void AddDeploymentRoutes(std::vector<Route>& routes) {
  const std::string base = "/runtime/realms/{realm}";
  routes.push_back({"GET",
                    base + "/deployments",
                    Access::kAccount,
                    {},
                    {"environment", "projectName", "pipelineName", "status"},
                    false,
                    false,
                    List});
  routes.push_back({"GET",
                    base + "/deployments/{id}",
                    Access::kAccount,
                    {},
                    {"environment"},
                    false,
                    false,
                    [](Call& call) {
                      const std::string& environment = call.Query("environment");
                      if (!environment.empty()) EnvironmentQuery(call);
                      Deployment* d = FindDeployment(*call.realm, call.params[0], environment);
                      if (d == nullptr) NotFound("Deployment not found");
                      return Answer{200, DeploymentJson(*d)};
                    }});
  routes.push_back({"POST",
                    base + "/deployments",
                    Access::kAccount,
                    {"environment", "forceDeploy"},
                    {},
                    true,
                    true,
                    Deploy});
  routes.push_back({"DELETE",
                    base + "/deployments/{id}",
                    Access::kAccount,
                    {"environment"},
                    {},
                    false,
                    true,
                    Delete});
  routes.push_back({"PATCH",
                    base + "/deployments/rollback",
                    Access::kAccount,
                    {"pipelineName", "pipelineMajorVersion", "deploymentId", "environment"},
                    {},
                    false,
                    true,
                    Rollback});
  // Restores a history entry chosen in the body; going back to the last good minor is the rollback
  // route above.
  routes.push_back(
      {"POST", base + "/revert", Access::kAccount, {"environment"}, {}, true, true, Restore});
  routes.push_back({"GET",
                    base + "/deploy/{name}/history",
                    Access::kAccount,
                    {"page", "pipelineMajorVersion", "environment", "size"},
                    {},
                    false,
                    false,
                    History});
}

}  // namespace lumetra::sim
