#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/dispatch.h"
#include "sim/model.h"

// The platform's answer shapes, built from the stored records, and small readers of request
// values shared by the route files.
namespace lumetra::sim {

Json DeploymentJson(const Deployment& d);
Json VersionJson(const PipelineVersion& v, const Realm& realm);  // a pipeline version ("Latest")
Json HistoryJson(const HistoryEntry& h);
Json ProjectJson(const Project& p);
Json UserJson(const User& u);

const Project* FindProject(const Realm& realm, const std::string& id_or_name);
const PipelineVersion* FindVersion(const Realm& realm, const std::string& id);
std::string ProjectName(const Realm& realm, const std::string& project_id);

// One page of a list of `count` things: {"content", "totalElements", "totalPages", "number",
// "size", "numberOfElements", "first", "last", "empty"}; `page` counts from 0 and `item(i)` makes
// the answer of the i-th thing, called for this page's things only.
Json PageOf(std::size_t count, std::int64_t page, std::int64_t size,
            const std::function<Json(std::size_t)>& item);

// A whole decimal number of the query, within [low, high]; 400 otherwise.
std::int64_t IntQuery(const Call& call, const std::string& name, std::int64_t low,
                      std::int64_t high);
// "true" or "false"; 400 otherwise.
bool BoolQuery(const Call& call, const std::string& name);
// The environment pair: one of the realm's environments; 400 otherwise.
const std::string& EnvironmentQuery(const Call& call);
// A string member of the body; 400 when it is missing or not a string.
std::string StringMember(const Json& body, const std::string& name);

// "2026-12-01T10:15:00Z".
std::string IsoTime(std::int64_t epoch_millis);

std::string Lower(std::string text);
bool ContainsIgnoringCase(const std::string& text, const std::string& part);

}  // namespace lumetra::sim
