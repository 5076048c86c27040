#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The simulated platform's records. They are what the state file holds (written with the json
// macros below); the platform's answer shapes are built from them in the route files.
namespace lumetra::sim {

using Json = nlohmann::json;

struct Project {
  std::string id;
  std::string name;
  std::string description;
  std::string owner;
  bool allow_all_users = true;
  std::int64_t created_at = 0;
};

// One stored version of a pipeline: (name, major) is the pipeline, minor the version.
struct PipelineVersion {
  std::string id;
  std::string name;
  std::int64_t major = 1;
  std::int64_t minor = 0;
  bool disabled = false;
  std::string project_id;
  std::string description;
  std::int64_t created_at = 0;
  bool has_findings = false;  // the pre-deploy check reports problems
  // The four specifications as JSON texts (far smaller than parsed documents in big realms).
  std::string flow_spec = "{}";
  std::string trigger_spec = "{}";
  std::string in_spec = "{}";
  std::string out_spec = "{}";
};

// What the design side stores for one pipeline version in one environment before a deploy.
struct RuntimeSettings {
  std::int64_t min_replicas = 1;
  std::int64_t replicas = 1;
  std::int64_t consumers = 10;
};

// A deployment changing on its own: starting (replicas come up one per tick), failing (ends in
// SERVICE_ERROR) or deleting (gone after a tick). "none" once it has settled.
struct Transition {
  std::string kind = "none";
  std::int64_t since = 0;  // epoch milliseconds
};

struct Deployment {
  std::string id;
  std::string version_id;
  std::string name;
  std::int64_t major = 1;
  std::int64_t minor = 0;
  std::string environment;
  std::string project;
  std::string size_name;  // a runtime configuration's name, such as small-test
  std::int64_t consumers = 0;
  std::int64_t min_replicas = 1;
  std::int64_t replicas = 1;
  std::int64_t available = 0;
  std::string status;  // the platform's status key
  std::string instance_name;
  std::int64_t created_at = 0;
  Transition transition;
};

struct HistoryEntry {
  std::string id;
  std::string version_id;
  std::string name;
  std::int64_t major = 1;
  std::int64_t minor = 0;
  std::string size_name;
  std::int64_t replicas = 1;
  std::int64_t consumers = 0;
  std::string status;
  std::int64_t deployed_at = 0;
  std::string by_email;
  std::string by_name;
  std::string environment;
  std::string project;
};

struct User {
  std::string id;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string full_name;
  std::string status;  // ok, reset-request, deleted, auth-locked
  bool hard_locked = false;
  std::string access_type;
  bool from_identity_provider = false;
  bool lumetra_access_allowed = true;
  std::string role;  // admin, developer, operator, viewer: decides the scopes
};

struct Credential {
  std::string username;
  std::string apikey;
  std::int64_t created_at = 0;
};

// The contract of a realm's licence model; usage is counted from the deployments.
struct Licence {
  std::string plan;  // "Pipeline Based Model", "Subscription Based Model", ...
  std::int64_t contracted_pipelines = 0;
  std::int64_t contracted_rtu_test = 0;
  std::int64_t contracted_rtu_prod = 0;
  std::int64_t licenses = 0;
};

struct Realm {
  std::string id;
  std::string name;
  std::string description;
  std::string company;
  bool customer_identity_provider = false;
  Licence licence;
  std::int64_t next_serial = 1;  // for the IDs of things created while serving
  std::vector<Project> projects;
  std::vector<PipelineVersion> versions;
  std::map<std::string, RuntimeSettings> settings;  // "<version id>|<environment>"
  std::vector<Deployment> deployments;
  std::vector<HistoryEntry> history;
  std::vector<User> users;
  std::vector<Credential> credentials;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Project, id, name, description, owner,
                                                allow_all_users, created_at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PipelineVersion, id, name, major, minor, disabled,
                                                project_id, description, created_at, has_findings,
                                                flow_spec, trigger_spec, in_spec, out_spec)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RuntimeSettings, min_replicas, replicas, consumers)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Transition, kind, since)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Deployment, id, version_id, name, major, minor,
                                                environment, project, size_name, consumers,
                                                min_replicas, replicas, available, status,
                                                instance_name, created_at, transition)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HistoryEntry, id, version_id, name, major, minor,
                                                size_name, replicas, consumers, status, deployed_at,
                                                by_email, by_name, environment, project)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(User, id, email, first_name, last_name, full_name,
                                                status, hard_locked, access_type,
                                                from_identity_provider, lumetra_access_allowed,
                                                role)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Credential, username, apikey, created_at)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Licence, plan, contracted_pipelines,
                                                contracted_rtu_test, contracted_rtu_prod, licenses)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Realm, id, name, description, company,
                                                customer_identity_provider, licence, next_serial,
                                                projects, versions, settings, deployments, history,
                                                users, credentials)

}  // namespace lumetra::sim
