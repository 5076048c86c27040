// Design side: pipelines, their pre-deploy check and runtime settings, and projects.
#include <algorithm>
#include <charconv>
#include <map>

#include "sim/rng.h"
#include "sim/routes.h"
#include "sim/seed.h"
#include "sim/shapes.h"

namespace lumetra::sim {
namespace {

constexpr std::int64_t kSearchPageSize = 10;

// The pipeline version of the path, or 404.
PipelineVersion& VersionOfPath(Call& call) {
  // The result refers to the element in realm.versions itself, so a caller must not add or remove
  // versions while it holds it. Nothing is returned after the loop: the function relies on
  // NotFound not coming back.
  for (PipelineVersion& v : call.realm->versions) {
    if (v.id == call.params[0]) return v;
  }
  NotFound("Pipeline " + call.params[0] + " not found");
}

// The whole text has to be a number that fits 64 bits: "12" gives 12, while "12a", "+12", an
// overflowing number and the empty text give nullopt. A minus sign is accepted, so callers check
// the range themselves.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Checks the shape 8-4-4-4-12 with hex digits in either case; what the digits mean, such as the
// UUID version, is not looked at.
bool LooksLikeUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (text[i] == '-')) return false;
    if (!dash && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Works on groups of versions that share name and major, so one result entry stands for a whole
// group. The filters drop groups, and PageOf asks for the entries of the remaining ones by index.
Json Search(Call& call) {
  const Realm& realm = *call.realm;
  const std::int64_t page = IntQuery(call, "page", 0, 1'000'000);
  const std::string& name = call.Query("name");
  const std::string& major_text = call.Query("versionMajor");
  const std::string& minor_text = call.Query("versionMinor");
  std::optional<std::int64_t> major, minor;
  // An absent or empty parameter leaves the optional unset, which switches that filter off; this
  // keeps "no filter" apart from a filter for version 0.
  if (!major_text.empty() && !(major = WholeNumber(major_text))) {
    BadRequest("Query parameter versionMajor must be a whole number");
  }
  if (!minor_text.empty() && !(minor = WholeNumber(minor_text))) {
    BadRequest("Query parameter versionMinor must be a whole number");
  }
  const bool disabled = BoolQuery(call, "disabled");
  const bool history = BoolQuery(call, "includeHistory");
  const Project* project = nullptr;
  if (call.HasQuery("projectIdOrName")) {
    project = FindProject(realm, call.Query("projectIdOrName"));
    // An unknown project is an empty page here, not a 404. With a total of 0 there is no entry to
    // build, hence no callback.
    if (project == nullptr) return PageOf(0, page, kSearchPageSize, nullptr);
  }

  // (name, major) -> its versions in ascending minor order.
  std::map<std::pair<std::string, std::int64_t>, std::vector<const PipelineVersion*>> groups;
  // The groups hold pointers into realm.versions, and found holds pointers to the groups, so
  // neither may change until PageOf has returned.
  for (const PipelineVersion& v : realm.versions) groups[{v.name, v.major}].push_back(&v);
  std::vector<const std::vector<const PipelineVersion*>*> found;
  for (auto& [key, versions] : groups) {
    // Sorting makes back() the highest minor, which the filters and the entry treat as the latest
    // version. The map visits groups by name, then major, which fixes the order of the pages.
    std::sort(versions.begin(), versions.end(),
              [](const auto* a, const auto* b) { return a->minor < b->minor; });
    const PipelineVersion& latest = *versions.back();
    if (!name.empty() && !ContainsIgnoringCase(key.first, name)) continue;
    if (major && key.second != *major) continue;
    // The minor may be that of any version in the group: versionMinor=1 finds a pipeline with
    // minors 0 to 3, and its entry still shows minor 3 as the latest.
    if (minor && std::none_of(versions.begin(), versions.end(),
                              [&](const auto* v) { return v->minor == *minor; })) {
      continue;
    }
    // The flag is compared, not just tested, so disabled=false hides archived pipelines and
    // disabled=true shows them alone. Only the latest version counts, as it does for the project.
    if (latest.disabled != disabled) continue;
    if (project != nullptr && latest.project_id != project->id) continue;
    found.push_back(&versions);
  }
  return PageOf(found.size(), page, kSearchPageSize, [&](std::size_t i) {
    const std::vector<const PipelineVersion*>& versions = *found[i];
    const PipelineVersion& latest = *versions.back();
    Json entry = {{"_id", {{"name", latest.name}, {"versionMajor", latest.major}}},
                  {"latest", VersionJson(latest, realm)},
                  {"history", Json::array()},
                  {"projectName", ProjectName(realm, latest.project_id)}};
    // The history member is an empty array unless asked for; when filled it runs by ascending
    // minor and includes the latest version too.
    if (history) {
      for (const PipelineVersion* v : versions) entry["history"].push_back(VersionJson(*v, realm));
    }
    return entry;
  });
}

std::string RuntimeConfigurationId(const Realm& realm, const std::string& size,
                                   const std::string& environment) {
  // The ID is computed from its three inputs and stored nowhere. RuntimeConfigurationName repeats
  // this to recognise an ID, so a change to the hashed text makes IDs handed out earlier unknown.
  return Rng(StableHash(realm.id + "|" + size + "|" + environment)).Uuid();
}

void CheckCreationBody(const Json& body) {
  if (StringMember(body, "name").empty()) BadRequest("Member name must not be empty");
  StringMember(body, "description");
  StringMember(body, "thumbnailName");
  for (const char* member : {"canvasVersion", "versionMajor", "versionMinor"}) {
    if (!body.contains(member) || !body[member].is_number_integer()) {
      BadRequest(std::string("Member ") + member + " must be a whole number");
    }
  }
  for (const char* member : {"flowSpec", "triggerSpec", "inSpec", "outSpec", "metadata"}) {
    if (!body.contains(member) || !body[member].is_object()) {
      BadRequest(std::string("Member ") + member + " must be an object");
    }
  }
}

// Refuses bad input step by step and adds to the realm only at the end, so a failed request leaves
// no partial pipeline. The trackingId is checked for its shape but not stored.
Json CreatePipeline(Call& call) {
  Realm& realm = *call.realm;
  if (!LooksLikeUuid(call.Query("trackingId"))) BadRequest("trackingId must be a UUID");
  const Project* project = FindProject(realm, call.Query("projectId"));
  // FindProject also finds projects by name, as CreateProject uses it; comparing the ID makes this
  // route accept an ID only.
  if (project == nullptr || project->id != call.Query("projectId")) NotFound("Project not found");
  const Json& body = call.body;
  CheckCreationBody(body);
  PipelineVersion v;
  v.name = body["name"].get<std::string>();
  v.major = body["versionMajor"].get<std::int64_t>();
  v.minor = body["versionMinor"].get<std::int64_t>();
  for (const PipelineVersion& existing : realm.versions) {
    // The minor is left out of the comparison: once orders-sync 1.3 exists, 1.4 is a conflict as
    // well, while an unused major passes.
    if (existing.name == v.name && existing.major == v.major) {
      Conflict("Pipeline " + v.name + " already exists");
    }
  }
  v.id = call.state.NewId(realm);
  v.project_id = project->id;
  v.description = body["description"].get<std::string>();
  v.created_at = call.state.Now();
  v.flow_spec = body["flowSpec"].dump();
  v.trigger_spec = body["triggerSpec"].dump();
  v.in_spec = body["inSpec"].dump();
  v.out_spec = body["outSpec"].dump();
  realm.versions.push_back(v);
  return VersionJson(v, realm);
}

// The two conditions are independent, so a version may get both entries. In the seeded realms
// ledger-close 1.3 gets FLOW-001 and legacy-ftp-drop gets PIPELINE-ARCHIVED.
Json Check(Call& call) {
  const PipelineVersion& v = VersionOfPath(call);
  // Called for its check of the parameter alone; the findings do not depend on the environment.
  EnvironmentQuery(call);
  if (call.Query("context") != "deploy") BadRequest("Unknown check context");
  Json analysis = Json::array();
  if (v.has_findings) {
    analysis.push_back(
        {{"code", "FLOW-001"},
         {"message", "The flow has steps that are not connected"},
         {"details",
          {{{"level", "ERROR"}, {"code", "STEP-404"}, {"message", "step-2 has no outgoing path"}},
           {{"level", "WARNING"},
            {"code", "STEP-210"},
            {"message", "step-3 has no description"}}}}});
  }
  if (v.disabled) {
    analysis.push_back({{"code", "PIPELINE-ARCHIVED"},
                        {"message", "Archived pipelines cannot be deployed"},
                        {"details", Json::array()}});
  }
  return {{"hasAnalysis", !analysis.empty()}, {"analysis", analysis}};
}

Json Configurations(Call& call) {
  // Only makes sure the pipeline exists. The configurations depend on realm, size and environment,
  // so the pipelines of a realm share one list per environment.
  VersionOfPath(call);
  const std::string& environment = EnvironmentQuery(call);
  // Matched to kSizes by position, so it needs an entry for each size, in the same order.
  const char* descriptions[] = {"0.5 CPU, 512 MiB", "1 CPU, 1 GiB", "2 CPU, 4 GiB"};
  Json list = Json::array();
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    list.push_back({{"id", RuntimeConfigurationId(*call.realm, kSizes[i], environment)},
                    {"name", kSizes[i] + "-" + environment},
                    {"description", descriptions[i]}});
  }
  return list;
}

// The count arrives as a JSON string and is parsed here; sign and range are left to SetReplicas,
// since "-1" parses.
std::int64_t CountMember(const Json& body, const std::string& name) {
  const std::string text = StringMember(body, name);
  std::optional<std::int64_t> value = WholeNumber(text);
  if (!value) BadRequest("Member " + name + " must hold a whole number");
  return *value;
}

Json SetReplicas(Call& call) {
  const PipelineVersion& v = VersionOfPath(call);
  const std::string& environment = EnvironmentQuery(call);
  const std::int64_t min = CountMember(call.body, "minReplicaCount");
  const std::int64_t max = CountMember(call.body, "replicaCount");
  // No upper check of min is needed: it cannot exceed max, which is at most 999. A minimum of 0 is
  // allowed, even with 0 replicas.
  if (min < 0 || max < 0 || max > 999 || min > max) {
    BadRequest("Replica counts must satisfy 0 <= minReplicaCount <= replicaCount <= 999");
  }
  // The key of version ID and environment is the one SetConsumers and the seeding use. The lookup
  // creates a missing entry, so it must come after the checks.
  RuntimeSettings& settings = call.realm->settings[v.id + "|" + environment];
  settings.min_replicas = min;
  settings.replicas = max;
  return {{"minReplicaCount", min}, {"replicaCount", max}};
}

Json SetConsumers(Call& call) {
  const PipelineVersion& v = VersionOfPath(call);
  const std::string& environment = EnvironmentQuery(call);
  std::optional<std::int64_t> consumers = WholeNumber(call.params[1]);
  if (!consumers || *consumers < 0 || *consumers > 10'000) {
    BadRequest("The number of consumers must be a whole number from 0 to 10000");
  }
  call.realm->settings[v.id + "|" + environment].consumers = *consumers;
  return {{"actualConsumers", *consumers}};
}

Json CreateProject(Call& call) {
  Realm& realm = *call.realm;
  const Json& body = call.body;
  Project p;
  p.name = StringMember(body, "name");
  p.description = StringMember(body, "description");
  p.owner = StringMember(body, "owner");
  if (!body.contains("allowAllUsers") || !body["allowAllUsers"].is_boolean()) {
    BadRequest("Member allowAllUsers must be true or false");
  }
  if (p.name.empty()) BadRequest("Member name must not be empty");
  if (FindProject(realm, p.name) != nullptr) Conflict("Project " + p.name + " already exists");
  p.allow_all_users = body["allowAllUsers"].get<bool>();
  p.id = call.state.NewId(realm);
  p.created_at = call.state.Now();
  realm.projects.push_back(p);
  return ProjectJson(p);
}

}  // namespace

// The first list of a route names parameters its handler reads outright, the second those it tests
// with HasQuery first. The first flag is true where the handler reads the body, the second where
// it changes the realm. The {realm} segment is not counted in params, so {id} is params[0] and
// {count} is params[1].
void AddPipelineRoutes(std::vector<Route>& routes) {
  const std::string base = "/design/realms/{realm}";
  // The search comes before "/pipelines/{id}", which would take "search" as an ID.
  routes.push_back({"GET",
                    base + "/pipelines/search",
                    Access::kAccount,
                    {"page", "name", "versionMajor", "versionMinor", "disabled", "includeHistory"},
                    {"projectIdOrName"},
                    false,
                    false,
                    [](Call& call) {
                      return Answer{200, Search(call)};
                    }});
  routes.push_back(
      {"GET", base + "/pipelines/{id}", Access::kAccount, {}, {}, false, false, [](Call& call) {
         return Answer{200, VersionJson(VersionOfPath(call), *call.realm)};
       }});
  routes.push_back({"POST",
                    base + "/pipelines",
                    Access::kAccount,
                    {"trackingId", "projectId"},
                    {},
                    true,
                    true,
                    [](Call& call) {
                      return Answer{201, CreatePipeline(call)};
                    }});
  routes.push_back({"GET",
                    base + "/pipelines/{id}/check",
                    Access::kAccount,
                    {"environment", "context"},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      return Answer{200, Check(call)};
                    }});
  routes.push_back({"GET",
                    base + "/pipelines/{id}/configurations/environment",
                    Access::kAccount,
                    {"environment"},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      return Answer{200, Configurations(call)};
                    }});
  routes.push_back({"PUT",
                    base + "/pipelines/{id}/configurations/replicas",
                    Access::kAccount,
                    {"environment"},
                    {},
                    true,
                    true,
                    [](Call& call) {
                      return Answer{200, SetReplicas(call)};
                    }});
  routes.push_back({"PUT",
                    base + "/pipelines/{id}/configurations/actualConsumers/{count}",
                    Access::kAccount,
                    {"environment"},
                    {},
                    false,
                    true,
                    [](Call& call) {
                      return Answer{200, SetConsumers(call)};
                    }});
  routes.push_back(
      {"GET", base + "/projects", Access::kAccount, {}, {}, false, false, [](Call& call) {
         Json list = Json::array();
         for (const Project& p : call.realm->projects) list.push_back(ProjectJson(p));
         return Answer{200, list};
       }});
  routes.push_back(
      {"GET", base + "/projects/{name}", Access::kAccount, {}, {}, false, false, [](Call& call) {
         const Project* p = FindProject(*call.realm, call.params[0]);
         if (p == nullptr) NotFound("Project not found");
         return Answer{200, ProjectJson(*p)};
       }});
  routes.push_back(
      {"POST", base + "/projects", Access::kAccount, {}, {}, true, true, [](Call& call) {
         return Answer{201, CreateProject(call)};
       }});
}

// Used by the deploy route to check the configuration it is given.
std::string RuntimeConfigurationName(const Realm& realm, const std::string& id,
                                     const std::string& environment) {
  // Tries each size, since the hash cannot be turned back. An ID made for another environment or
  // realm matches nothing and gives the empty string.
  for (const std::string& size : kSizes) {
    if (RuntimeConfigurationId(realm, size, environment) == id) return size + "-" + environment;
  }
  return "";
}

}  // namespace lumetra::sim
