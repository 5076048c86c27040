/*
 * Decodes the licence records that a fixed list of keys cannot describe: maps keyed by environment
 * name and a list of free-form projects. A missing or null collection leaves the record as it was,
 * and one of the wrong kind goes to the reader as an error, since Members returns nothing. The
 * Environment lookups read the filled maps without adding to them.
 */
#include "licenses/records.h"

namespace lumetra::licenses {
namespace {

// Decodes a JSON object from name to entry into `out`. A member that is not an object (nor null)
// is a decoding failure, as for any member of the wrong type.
template <class Entry>
void DecodeEnvironments(json::RecordReader& reader, const std::string& type_name,
                        std::map<std::string, Entry>& out) {
  const json::Json* member = reader.Find("environment");
  if (member == nullptr || member->is_null()) return;
  if (!member->is_object()) {
    reader.Keep(Error("cannot decode " + std::string(json::KindName(*member)) + " into field " +
                      type_name + ".environment of type map"));
    return;
  }
  for (auto it = member->begin(); it != member->end(); ++it) {
    json::RecordReader nested(it.value(), type_name + ".environment");
    Entry entry{};
    Entry::Members(nested, entry);
    // The loop goes on after a bad entry, which is still stored, so only the reader's error tells
    // that decoding failed.
    reader.Keep(nested.error());
    out[it.key()] = entry;
  }
}

}  // namespace

SubscriptionEnvironment SubscriptionModel::Environment(const std::string& name) const {
  auto found = environment.find(name);
  return found != environment.end() ? found->second : SubscriptionEnvironment{};
}

void SubscriptionModel::Members(json::RecordReader& reader, SubscriptionModel& self) {
  DecodeEnvironments(reader, "SubscriptionModel", self.environment);
}

CapacityEnvironment CapacityModel::Environment(const std::string& name) const {
  auto found = environment.find(name);
  return found != environment.end() ? found->second : CapacityEnvironment{};
}

// PipelineBasedModel is an alias of this type, so errors in that model's environments also name
// CapacityModel.
void CapacityModel::Members(json::RecordReader& reader, CapacityModel& self) {
  DecodeEnvironments(reader, "CapacityModel", self.environment);
  reader.Field("licenses", self.licenses).Field("licensesAvailable", self.licenses_available);
}

void ProjectsInformation::Members(json::RecordReader& reader, ProjectsInformation& self) {
  const json::Json* member = reader.Find("projects");
  if (member == nullptr || member->is_null()) return;
  if (!member->is_array()) {
    reader.Keep(Error("cannot decode " + std::string(json::KindName(*member)) +
                      " into field ProjectsInformation.projects of type array"));
    return;
  }
  // Cleared only once the member is known to be an array; a bad third item then leaves the first
  // two in place.
  self.projects.clear();
  for (const json::Json& project : *member) {
    if (!project.is_object() && !project.is_null()) {
      reader.Keep(Error("cannot decode " + std::string(json::KindName(project)) +
                        " into field ProjectsInformation.projects of type map"));
      return;
    }
    self.projects.push_back(project);
  }
}

}  // namespace lumetra::licenses
