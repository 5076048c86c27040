// The realm list, the version check and the realm's own details.
#include "sim/routes.h"
#include "sim/shapes.h"

namespace lumetra::sim {

void AddPlatformRoutes(std::vector<Route>& routes, const RouteOptions& options) {
  routes.push_back(
      {"GET", "/design/realms", Access::kDiscovery, {}, {}, false, false, [](Call& call) {
         Json realms = Json::array();
         for (const std::string& name : call.login.realms) {
           // A name in the login without a matching realm is skipped, so the list may be shorter
           // than the login's.
           if (const Realm* realm = call.state.FindRealm(name)) {
             realms.push_back({{"id", realm->id}, {"name", realm->name}});
           }
         }
         return Answer{200, realms};
       }});
  // The flag is copied for the lambda to capture: the handler runs after this call has returned,
  // when options may no longer exist.
  const bool deprecate = options.deprecate;
  routes.push_back({"GET",
                    "/pipeline/lumetra/v1/design/lumetractl/versions/{version}/check",
                    Access::kVersionCheck,
                    {},
                    {},
                    false,
                    false,
                    [deprecate](Call& call) {
                      Json answer = {{"hasAnalysis", deprecate}, {"version", call.params[0]}};
                      if (deprecate) answer["analysis"] = "This version is deprecated";
                      return Answer{200, answer};
                    }});
  routes.push_back(
      {"GET", "/design/realms/{realm}", Access::kAccount, {}, {}, false, false, [](Call& call) {
         const Realm& r = *call.realm;
         // The total depends on the plan: two plans count contracted pipelines, the others
         // licences. Seeded with size 40, the subscription realm has 60 and 80 of them and reports
         // 60.
         std::int64_t licenses = r.licence.licenses;
         if (r.licence.plan == "Subscription Based Model" ||
             r.licence.plan == "Unbundle Based Model") {
           licenses = r.licence.contracted_pipelines;
         }
         return Answer{200, Json{{"id", r.id},
                                 {"name", r.name},
                                 {"description", r.description},
                                 {"companyName", r.company},
                                 {"licenseTotal", licenses},
                                 {"planName", r.licence.plan}}};
       }});
}

std::vector<Route> AllRoutes(const RouteOptions& options) {
  std::vector<Route> routes;
  // Order matters where two patterns fit the same path, as with the pipeline search, so an
  // overlapping route belongs before the more general one.
  AddPlatformRoutes(routes, options);
  AddPipelineRoutes(routes);
  AddDeploymentRoutes(routes);
  AddReportRoutes(routes);
  AddUserRoutes(routes);
  return routes;
}

}  // namespace lumetra::sim
