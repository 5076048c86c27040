#include "projects/projects.h"

#include <ostream>

#include "output/json_writer.h"
#include "platform/request.h"
#include "util/run_ended.h"

namespace lumetra::projects {
namespace {

// The answer as one generic object; anything else (a decoding failure included) is empty.
json::Json ProjectObject(std::string_view body) {
  Result<json::Json> parsed = json::ParseGeneric(body);
  if (!parsed || !parsed->is_object()) return json::Json::object();
  return std::move(parsed).value();
}

output::Value RowOf(const json::Json& project) {
  output::Value row;
  if (!project.is_object()) return row;
  for (const auto& [key, member] : project.items()) row[key] = member;
  return row;
}

}  // namespace

output::Headers ProjectHeaders() {
  return {{{"id", "ID"}}, {{"name", "NAME"}}};
}

json::Json ProjectList(std::string_view body) {
  json::Json list = json::Json::array();
  Result<json::Json> parsed = json::ParseGeneric(body);
  if (!parsed || !parsed->is_array()) return list;
  for (const json::Json& element : *parsed) {
    list.push_back(element.is_object() ? element : json::Json(nullptr));
  }
  return list;
}

json::OrderedJson ProjectBody(const std::string& name, const std::string& description,
                              const std::string& owner) {
  json::OrderedJson body = json::OrderedJson::object();
  body["name"] = name;
  body["description"] = description;
  body["allowAllUsers"] = true;
  body["owner"] = owner;
  return body;
}

void GetAllProjects(Context& ctx, bool as_json) {
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::DesignPath(ctx.credentials.realm, {"projects"})});
  if (!body) {
    ctx.out << body.error().message() << "\n";
    EndRun(0);
  }
  json::Json list = ProjectList(*body);
  if (list.empty()) {
    ctx.out << "No projects available\n";
    EndRun(0);
  }
  if (as_json) {
    (void)output::PrintJson(ctx.out, list);
    return;
  }
  output::Values rows;
  for (const json::Json& project : list) rows.push_back(RowOf(project));
  (void)output::PrintValues(ctx.out, ProjectHeaders(), rows, {}, false);
}

std::string GetProjectByName(Context& ctx, const std::string& name, bool as_json, bool print) {
  // No project has an empty name, and the request would name the project list instead.
  if (name.empty()) {
    ctx.out << "Project not found\n";
    EndRun(0);
  }
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::DesignPath(ctx.credentials.realm, {"projects", name})});
  if (!body) {
    ctx.out << body.error().message() << "\n";
    EndRun(0);
  }
  json::Json project = ProjectObject(*body);
  if (project.empty()) {
    ctx.out << "Project not found\n";
    EndRun(0);
  }
  if (print) {
    if (as_json) {
      (void)output::PrintJson(ctx.out, project);
    } else {
      (void)output::PrintValues(ctx.out, ProjectHeaders(), RowOf(project), {}, false);
    }
  }
  auto id = project.find("id");
  if (id == project.end() || !id->is_string()) return "";
  return id->get<std::string>();
}

void CreateProject(Context& ctx, const std::string& name, const std::string& description) {
  std::string payload = output::WriteJson(
      ProjectBody(name, description, ctx.credentials.user_email), output::JsonLayout::kCompact);
  Result<std::string> body = platform::Send(
      ctx, {"POST", platform::DesignPath(ctx.credentials.realm, {"projects"}), {}, payload});
  if (!body) {
    ctx.out << body.error().message() << "\n";
    EndRun(0);
  }
  json::Json answer = ProjectObject(*body);
  auto id = answer.find("id");
  if (id != answer.end() && !id->is_null()) ctx.out << "Project " << name << " created\n";
}

}  // namespace lumetra::projects
