#include "projects/projects.h"

#include <ostream>

#include "app/run_ended.h"
#include "json/document_builder.h"
#include "json/events.h"
#include "output/json_writer.h"
#include "output/table.h"
#include "platform/request.h"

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

// Reads the project list in one pass straight into the table: of each project only "id" and
// "name" are kept (exact keys, the last value of a repeated key, numbers as doubles), so the
// list is never held as a document. An item that is not an object makes a row of empty cells.
class ProjectRows : public json::EventSink {
 public:
  explicit ProjectRows(output::Table& table) : table_(table) {}

  // The answer is not a list.
  bool failed() const { return failed_; }

  void Null() override {
    Scalar([&] { builder_.Null(); });
  }
  void Bool(bool value) override {
    Scalar([&] { builder_.Bool(value); });
  }
  void Int(std::int64_t value) override {
    Scalar([&] { builder_.Int(value); });
  }
  void Uint(std::uint64_t value) override {
    Scalar([&] { builder_.Uint(value); });
  }
  void Double(double value) override {
    Scalar([&] { builder_.Double(value); });
  }
  void String(std::string_view value) override {
    Scalar([&] { builder_.String(value); });
  }
  void StartObject() override { Open(true); }
  void StartArray() override { Open(false); }
  void EndObject() override { Close(true); }
  void EndArray() override { Close(false); }
  void Key(std::string_view key) override {
    if (nested_ > 0) {
      if (capturing_) builder_.Key(key);
      return;
    }
    member_ = nullptr;
    if (key == "id") {
      member_ = &id_;
      has_id_ = true;
    } else if (key == "name") {
      member_ = &name_;
      has_name_ = true;
    }
  }

 private:
  template <class Emit>
  void Scalar(Emit emit) {
    if (nested_ > 0) {
      if (capturing_) emit();
      return;
    }
    if (depth_ == 0) {
      Fail();
    } else if (depth_ == 1) {
      EmptyRow();
    } else if (member_ != nullptr) {
      builder_.Reset(*member_, true);
      emit();
      member_ = nullptr;
    }
  }

  void Open(bool object) {
    if (nested_ > 0) {
      ++nested_;
      if (capturing_) object ? builder_.StartObject() : builder_.StartArray();
      return;
    }
    if (depth_ == 0) {
      if (object) {
        Fail();
      } else {
        depth_ = 1;
      }
      return;
    }
    if (depth_ == 1 && object) {  // a project
      depth_ = 2;
      id_ = json::Json();
      name_ = json::Json();
      has_id_ = has_name_ = false;
      member_ = nullptr;
      return;
    }
    if (depth_ == 1) EmptyRow();
    nested_ = 1;  // a member's value (kept when it is "id" or "name"), or a list item
    capturing_ = depth_ == 2 && member_ != nullptr;
    if (capturing_) {
      builder_.Reset(*member_, true);
      object ? builder_.StartObject() : builder_.StartArray();
    }
    member_ = nullptr;
  }

  void Close(bool object) {
    if (nested_ > 0) {
      if (capturing_) object ? builder_.EndObject() : builder_.EndArray();
      if (--nested_ == 0) capturing_ = false;
      return;
    }
    if (depth_ == 2) {
      has_id_ ? table_.AddValue(id_) : table_.AddMissing();
      has_name_ ? table_.AddValue(name_) : table_.AddMissing();
      table_.EndRow();
      depth_ = 1;
      return;
    }
    depth_ = 0;  // the end of the list
  }

  void EmptyRow() {
    table_.AddMissing();
    table_.AddMissing();
    table_.EndRow();
  }

  void Fail() {
    failed_ = true;
    stop = true;
  }

  output::Table& table_;
  json::Json scratch_;
  json::DocumentBuilder builder_{scratch_, true};
  json::Json id_;
  json::Json name_;
  json::Json* member_ = nullptr;
  bool has_id_ = false;
  bool has_name_ = false;
  bool capturing_ = false;
  std::size_t nested_ = 0;  // containers open inside a skipped or kept value
  int depth_ = 0;           // 0: before the list, 1: in the list, 2: in a project
  bool failed_ = false;
};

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
      platform::Send(ctx, {"GET", platform::DesignPath(ctx.credentials().realm, {"projects"})});
  OrEnd(ctx, body, 0);
  if (as_json) {
    json::Json list = ProjectList(*body);
    if (list.empty()) EndWith(ctx, "No projects available", 0);
    (void)output::PrintJson(ctx.out, list);
    return;
  }
  output::Table table(ProjectHeaders(), {});
  ProjectRows rows(table);
  // A list that does not read whole is no list, as for the JSON form.
  if (json::ReadJson(*body, rows) || rows.failed() || !table.has_rows()) {
    EndWith(ctx, "No projects available", 0);
  }
  std::string().swap(*body);
  (void)table.Print(ctx.out);
}

std::string GetProjectByName(Context& ctx, const std::string& name, bool as_json, bool print) {
  // No project has an empty name, and the request would name the project list instead.
  if (name.empty()) EndWith(ctx, "Project not found", 0);
  Result<std::string> body = platform::Send(
      ctx, {"GET", platform::DesignPath(ctx.credentials().realm, {"projects", name})});
  OrEnd(ctx, body, 0);
  json::Json project = ProjectObject(*body);
  if (project.empty()) EndWith(ctx, "Project not found", 0);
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
      ProjectBody(name, description, ctx.credentials().user_email), output::JsonLayout::kCompact);
  Result<std::string> body = platform::Send(
      ctx, {"POST", platform::DesignPath(ctx.credentials().realm, {"projects"}), {}, payload});
  OrEnd(ctx, body, 0);
  json::Json answer = ProjectObject(*body);
  auto id = answer.find("id");
  if (id != answer.end() && !id->is_null()) ctx.out << "Project " << name << " created\n";
}

}  // namespace lumetra::projects
