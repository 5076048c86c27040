#pragma once

#include <cstdint>
#include <string>

#include "app/context.h"
#include "json/decode.h"
#include "output/printer.h"

namespace lumetra::realms {

// The platform's description of a realm.
struct Realm {
  static constexpr const char* kTypeName = "Realm";
  std::string id;
  std::string name;
  std::string description;
  std::string company_name;  // decoded, never shown
  std::int32_t license_total = 0;

  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id)
        .Field("name", self.name)
        .Field("description", self.description)
        .Field("companyName", self.company_name)
        .Field("licenseTotal", self.license_total);
  }
};

// The table's columns (REALM, REALM-ID, DESCRIPTION, LICENSE) and its one row.
output::Headers RealmHeaders();
output::Value RealmRow(const Realm& realm);

// Shows the current realm of the active account as a table, or the platform's answer as JSON.
// Failures are printed on ctx.out and end the run with status 0.
void GetRealm(Context& ctx, bool as_json);

}  // namespace lumetra::realms
