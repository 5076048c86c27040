#pragma once

#include <string>

#include "app/context.h"
#include "json/parse.h"
#include "output/printer.h"

namespace lumetra::projects {

// The two columns of both project listings: ID and NAME.
output::Headers ProjectHeaders();

// The projects of a list answer, each the platform's object with numbers as doubles. An element
// that is not an object stays in its place as null; an answer that is not a list gives none.
json::Json ProjectList(std::string_view body);

// The creation body: name, description, allowAllUsers (true) and owner, in that order.
json::OrderedJson ProjectBody(const std::string& name, const std::string& description,
                              const std::string& owner);

// Prints the realm's projects (table or JSON), or "No projects available". A failed request
// prints its message and ends the run with status 0.
void GetAllProjects(Context& ctx, bool as_json);

// Looks a project up by name and returns its "id" ("" when it has no "id" text). A failed request
// prints its message, an empty answer (or an empty name, not sent) prints "Project not found";
// both end the run with status 0. With `print` the project is printed (one table row, or the
// object as JSON).
std::string GetProjectByName(Context& ctx, const std::string& name, bool as_json, bool print);

// Creates a project owned by the active account's e-mail; prints "Project <name> created" when
// the platform answers with an "id". A failed request prints its message (status 0).
void CreateProject(Context& ctx, const std::string& name, const std::string& description);

}  // namespace lumetra::projects
