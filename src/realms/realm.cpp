/*
 * Fetches the realm named in the active credentials and shows it as the platform's JSON or as a
 * one-row table. Each Result goes through OrEnd before it is dereferenced, so a failed request or
 * an undecodable answer ends the run there.
 */
#include "realms/realm.h"

#include <ostream>

#include "app/run_ended.h"
#include "platform/request.h"

namespace lumetra::realms {
output::Headers RealmHeaders() {
  return {{{"Name", "REALM"}},
          {{"Id", "REALM-ID"}},
          {{"Description", "DESCRIPTION"}},
          {{"LicenseTotal", "LICENSE"}}};
}

// The keys must match those in RealmHeaders. The license total is turned into text, so 0 becomes
// "0".
output::Value RealmRow(const Realm& realm) {
  return {{"Name", realm.name},
          {"Id", realm.id},
          {"Description", realm.description},
          {"LicenseTotal", std::to_string(realm.license_total)}};
}

void GetRealm(Context& ctx, bool as_json) {
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::DesignPath(ctx.credentials().realm)});
  OrEnd(ctx, body, 0);

  if (as_json) {
    Result<json::Json> answer = json::ParseGeneric(*body);
    OrEnd(ctx, answer, "Error unmarshaling realm: ", 0);
    (void)output::PrintJson(ctx.out, *answer);  // a printer failure is ignored
    return;
  }
  Result<Realm> realm = json::DecodeRecord<Realm>(*body, Realm::kTypeName);
  OrEnd(ctx, realm, "Error unmarshaling realm: ", 0);
  (void)output::PrintValues(ctx.out, RealmHeaders(), RealmRow(*realm), {}, false);
}

}  // namespace lumetra::realms
