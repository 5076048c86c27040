/*
 * Turns stored records into the JSON that routes answer with, and reads and checks values that
 * come in with a request. The builders and finders only read the records passed in and take no
 * lock, so guarding them is up to the caller. The readers leave through BadRequest when a value
 * does not fit, and the code after such a call relies on it not returning.
 */
#include "sim/shapes.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "sim/seed.h"

namespace lumetra::sim {

// The top-level id is the deployment's, while pipeline.id is the version's. availableReplicas is
// text, such as 2/3 for two of three replicas up.
Json DeploymentJson(const Deployment& d) {
  Json json = {
      {"id", d.id},
      {"pipeline",
       {{"id", d.version_id},
        {"name", d.name},
        {"versionMajor", d.major},
        {"versionMinor", d.minor}}},
      {"activeConfiguration",
       {{"name", d.size_name},
        {"actualConsumers", d.consumers},
        {"environment", {{"name", d.environment}}},
        {"minReplicaCount", d.min_replicas},
        {"replicaCount", d.replicas}}},
      {"status", d.status},
      {"deploymentStatus",
       {{"availableReplicas", std::to_string(d.available) + "/" + std::to_string(d.replicas)}}},
      {"project", d.project},
      {"createdAt", d.created_at},
  };
  if (!d.instance_name.empty()) json["replicaInstanceName"] = d.instance_name;
  return json;
}

Json VersionJson(const PipelineVersion& v, const Realm& realm) {
  // Specs are stored as text and sent as nested JSON. With exceptions off, text that does not
  // parse yields a discarded value instead of throwing.
  auto spec = [](const std::string& text) { return Json::parse(text, nullptr, false); };
  return {{"_id", v.id},
          {"id", v.id},
          {"name", v.name},
          {"versionMajor", v.major},
          {"versionMinor", v.minor},
          {"disabled", v.disabled},
          {"description", v.description},
          {"flowSpec", spec(v.flow_spec)},
          {"triggerSpec", spec(v.trigger_spec)},
          {"inSpec", spec(v.in_spec)},
          {"outSpec", spec(v.out_spec)},
          {"projectId", v.project_id},
          {"projectName", ProjectName(realm, v.project_id)},
          {"createdAt", v.created_at}};
}

Json HistoryJson(const HistoryEntry& h) {
  return {{"id", h.id},
          {"pipeline",
           {{"id", h.version_id},
            {"name", h.name},
            {"versionMajor", h.major},
            {"versionMinor", h.minor}}},
          {"runtimeConfiguration",
           {{"actualConsumers", h.consumers}, {"replicaCount", h.replicas}, {"name", h.size_name}}},
          {"status", Json::array({{{"label", h.status}}})},
          {"deployedAt", h.deployed_at},
          {"deployedBy", {{"email", h.by_email}, {"name", h.by_name}}},
          {"environment", {{"name", h.environment}}},
          {"project", {{"name", h.project}}}};
}

Json ProjectJson(const Project& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"description", p.description},
          {"owner", p.owner},
          {"allowAllUsers", p.allow_all_users},
          {"createdAt", p.created_at}};
}

Json UserJson(const User& u) {
  return {{"id", u.id},
          {"email", u.email},
          {"status", u.status},
          {"fullName", u.full_name},
          {"firstName", u.first_name},
          {"lastName", u.last_name},
          {"data",
           {{"accessType", u.access_type},
            {"security", {{"hardLocked", u.hard_locked}}},
            {"isCustomerIdentityProvider", u.from_identity_provider},
            {"isLUMETRAAccessAllowed", u.lumetra_access_allowed}}}};
}

// The first project in list order that matches by either ID or name wins. The pointer goes into
// realm.projects, so it holds only until that list changes; null means no match.
const Project* FindProject(const Realm& realm, const std::string& id_or_name) {
  for (const Project& p : realm.projects) {
    if (p.id == id_or_name || p.name == id_or_name) return &p;
  }
  return nullptr;
}

const PipelineVersion* FindVersion(const Realm& realm, const std::string& id) {
  for (const PipelineVersion& v : realm.versions) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

// Looks up by ID only; an unknown ID gives an empty name, which VersionJson passes on.
std::string ProjectName(const Realm& realm, const std::string& project_id) {
  for (const Project& p : realm.projects) {
    if (p.id == project_id) return p.name;
  }
  return "";
}

// size must be above 0, as it is a divisor. The page count rounds up: 45 things at size 20 give
// (45 + 19) / 20 = 3 pages, and page 2 holds items 40 to 44. An empty list has 0 pages, yet its
// page 0 counts as both first and last.
Json PageOf(std::size_t count, std::int64_t page, std::int64_t size,
            const std::function<Json(std::size_t)>& item) {
  const auto total = static_cast<std::int64_t>(count);
  const std::int64_t pages = (total + size - 1) / size;
  Json content = Json::array();
  if (page >= 0 && page < pages) {
    const std::int64_t end = std::min(total, (page + 1) * size);
    for (std::int64_t i = page * size; i < end; ++i) {
      content.push_back(item(static_cast<std::size_t>(i)));
    }
  }
  // Taken before content is moved into the answer, after which it can no longer be counted on.
  const auto on_page = static_cast<std::int64_t>(content.size());
  return {{"content", std::move(content)},
          {"totalElements", total},
          {"totalPages", pages},
          {"number", page},
          {"size", size},
          {"numberOfElements", on_page},
          {"first", page == 0},
          {"last", page >= pages - 1},
          {"empty", on_page == 0}};
}

std::int64_t IntQuery(const Call& call, const std::string& name, std::int64_t low,
                      std::int64_t high) {
  const std::string& text = call.Query(name);
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not belong to the number, so 12x fails on
  // ptr != end. A number too large for 64 bits fails on ec.
  if (text.empty() || ec != std::errc() || ptr != end) {
    BadRequest("Query parameter " + name + " must be a whole number");
  }
  if (value < low || value > high) {
    BadRequest("Query parameter " + name + " must be between " + std::to_string(low) + " and " +
               std::to_string(high));
  }
  return value;
}

bool BoolQuery(const Call& call, const std::string& name) {
  const std::string& text = call.Query(name);
  if (text != "true" && text != "false")
    BadRequest("Query parameter " + name + " must be true or false");
  return text == "true";
}

// Checks against kEnvironments, one list for all realms, with exact case.
const std::string& EnvironmentQuery(const Call& call) {
  const std::string& environment = call.Query("environment");
  if (std::find(kEnvironments.begin(), kEnvironments.end(), environment) == kEnvironments.end()) {
    BadRequest("Unknown environment " + environment);
  }
  return environment;
}

// On a body that is not an object, find gives end(), so that case is refused as well.
std::string StringMember(const Json& body, const std::string& name) {
  auto member = body.find(name);
  if (member == body.end() || !member->is_string()) {
    BadRequest("Member " + name + " must be a string");
  }
  return member->get<std::string>();
}

// Milliseconds are dropped: 1500 gives 1970-01-01T00:00:01Z. gmtime_r fills a local buffer, so
// parallel requests do not share one.
std::string IsoTime(std::int64_t epoch_millis) {
  const std::time_t seconds = static_cast<std::time_t>(epoch_millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string Lower(std::string text) {
  // tolower is undefined for most negative values, which a plain char may hold, hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An empty part is found in every text.
bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

}  // namespace lumetra::sim
