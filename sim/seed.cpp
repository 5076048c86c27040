/*
 * Builds the simulated realms, from users to licences, out of a size, an anchor time and a fixed
 * seed for each realm. SeedRealms has SeedOne fill one realm at a time through a Builder, which
 * writes to that realm and draws from its single random generator. Each draw moves the generator
 * on, so adding, removing or reordering one changes the data that follows. Users have to exist
 * before the first deployment, because history entries name one, and projects before the first
 * pipeline. A deployment must follow its own pipeline directly, since the Builder remembers only
 * the version IDs of the last one added.
 */
#include "sim/seed.h"

#include <algorithm>

#include "sim/rng.h"

namespace lumetra::sim {
namespace {

// In milliseconds, as are created_at and anchor; one day is 86,400,000.
constexpr std::int64_t kDay = 24LL * 3600 * 1000;

struct RealmPlan {
  const char* name;
  const char* description;
  const char* plan;
  bool identity_provider;
  std::uint64_t seed;
};

// Pipelines the demo, the tour and the README name; every seeded realm starts with them.
struct NamedPipeline {
  const char* name;
  const char* project;
  const char* test_status;  // "" = not deployed there
  const char* prod_status;
};
const NamedPipeline kNamed[] = {
    {"orders-sync", "commerce", "SERVICE_ACTIVE", "SERVICE_ACTIVE"},
    {"invoice-export", "finance", "SERVICE_ACTIVE_BUT_DEGRADED", "SERVICE_ACTIVE"},
    {"crm-contacts", "customer-data", "SERVICE_ERROR", "ROLLBACKED"},
    {"payment-webhook", "finance", "NEW", "RESTORED"},
    {"stock-levels", "logistics", "", ""},
    {"shipping-labels", "logistics", "", ""},
    {"failing-import", "platform-ops", "", ""},  // named to fail: its deployments end in error
    {"ledger-close", "finance", "", ""},         // the pre-deploy check finds problems
};
// SeedOne picks a project with i % 6 and words with % 12 and % 10, so these lists and the divisors
// have to change together.
const char* const kProjects[] = {"commerce",  "finance",      "customer-data",
                                 "logistics", "platform-ops", "marketing"};
const char* const kWordsA[] = {"customer", "order", "billing", "ledger", "stock", "price",
                               "partner",  "lead",  "ticket",  "route",  "asset", "payroll"};
const char* const kWordsB[] = {"sync",  "export", "import", "bridge",  "feed",
                               "audit", "merge",  "notify", "archive", "report"};
// Statuses of the generated deployments, so that every status shows in a listing.
const char* const kStatusCycle[] = {"SERVICE_ACTIVE", "SERVICE_ACTIVE",
                                    "SERVICE_ACTIVE", "SERVICE_ERROR",
                                    "DELETING",       "REDEPLOY",
                                    "STARTING",       "SERVICE_ACTIVE_BUT_DEGRADED",
                                    "ROLLBACKED",     "NEW",
                                    "RESTORED",       "NOT_DEPLOYED"};
const char* const kFirstNames[] = {"Ada",     "Grace", "Alan",     "Edsger", "Barbara", "Donald",
                                   "Frances", "John",  "Margaret", "Ken",    "Radia",   "Tim"};
const char* const kLastNames[] = {"Lovelace", "Hopper",   "Turing",  "Dijkstra",
                                  "Liskov",   "Knuth",    "Allen",   "Backus",
                                  "Hamilton", "Thompson", "Perlman", "Berners"};
const char* const kAccessTypes[] = {"NATIVE_LOGIN_WITH_GROUP",
                                    "NATIVE_LOGIN_WITHOUT_GROUP",
                                    "INTEGRATED_LOGIN_WITH_GROUP",
                                    "INTEGRATED_LOGIN_WITHOUT_GROUP",
                                    "INTEGRATED_LOGIN_WITHOUT_GROUP_IN_IDP",
                                    ""};
const char* const kRoles[] = {"developer", "operator", "viewer", "admin"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The number of steps after the trigger follows the minor, 2 + minor % 3: minors 0, 1, 2 and 3
// have 2, 3, 4 and 2 steps, so neighbouring versions differ.
Json FlowSpec(Rng& rng, const std::string& name, std::int64_t minor) {
  Json steps = Json::array();
  steps.push_back({{"type", "trigger"}, {"name", name + "-trigger"}});
  const std::int64_t count = 2 + minor % 3;
  const char* kinds[] = {"transformer", "rest-call", "router", "object-store", "log"};
  for (std::int64_t i = 0; i < count; ++i) {
    steps.push_back(
        {{"type", kinds[rng.Between(0, 4)]}, {"name", "step-" + std::to_string(i + 1)}});
  }
  return Json{{"start", steps}};
}

PipelineVersion MakeVersion(Rng& rng, const std::string& name, std::int64_t major,
                            std::int64_t minor, const std::string& project_id, std::int64_t at) {
  PipelineVersion v;
  v.id = rng.Uuid();
  v.name = name;
  v.major = major;
  v.minor = minor;
  v.project_id = project_id;
  v.description = "Moves " + name + " records between systems";
  v.created_at = at;
  v.flow_spec = FlowSpec(rng, name, minor).dump();
  v.trigger_spec = Json{{"type", rng.Chance(50) ? "rest" : "scheduler"},
                        {"path", "/" + name},
                        {"cron", "0 */15 * * * *"}}
                       .dump();
  v.in_spec =
      R"({"properties":{"amount":{"type":"number"},"id":{"type":"string"}},"type":"object"})";
  v.out_spec = R"({"properties":{"status":{"type":"string"}},"type":"object"})";
  return v;
}

// Holds references, so the realm and the generator have to outlive it; SeedOne keeps all three in
// one scope.
struct Builder {
  Realm& realm;
  Rng& rng;
  std::int64_t anchor;
  std::vector<std::string> group_ids = {};  // by minor: the versions of the last pipeline added

  const Project& ProjectNamed(const std::string& name) {
    for (const Project& p : realm.projects) {
      if (p.name == name) return p;
    }
    // An unknown name falls back to the first project, so the list must not be empty.
    return realm.projects.front();
  }

  // A pipeline (name, major) with minors 0..last; returns the latest version. Deploy() and
  // AddHistory() then refer to this pipeline.
  PipelineVersion AddPipeline(const std::string& name, std::int64_t major, std::int64_t last_minor,
                              const std::string& project_id) {
    // The first minor is at least 40 days before the anchor. With the at most 5 minors that
    // SeedOne asks for and gaps of at most 6 days, the last is at least 40 - 4 * 6 = 16 days
    // before it.
    std::int64_t at = anchor - rng.Between(40, 90) * kDay;
    // Pushing one ID per minor from 0 makes the index equal the minor, which AddHistory relies on.
    group_ids.clear();
    for (std::int64_t minor = 0; minor <= last_minor; ++minor) {
      realm.versions.push_back(MakeVersion(rng, name, major, minor, project_id, at));
      group_ids.push_back(realm.versions.back().id);
      at += rng.Between(1, 6) * kDay;
    }
    return realm.versions.back();
  }

  // Draws until it meets a user with status "ok", up to 16 times, then takes the first user, whom
  // AddUsers leaves at "ok". There has to be at least one user.
  const User& SomeActiveUser() {
    for (int tries = 0; tries < 16; ++tries) {
      const User& u = realm.users[static_cast<std::size_t>(
          rng.Between(0, static_cast<std::int64_t>(realm.users.size()) - 1))];
      if (u.status == "ok") return u;
    }
    return realm.users.front();
  }

  void AddHistory(const PipelineVersion& v, const Deployment& d, const std::string& status,
                  std::int64_t at, std::int64_t minor) {
    const User& by = SomeActiveUser();
    HistoryEntry h;
    h.id = rng.Uuid();
    if (minor >= 0 && minor < static_cast<std::int64_t>(group_ids.size())) {
      h.version_id = group_ids[static_cast<std::size_t>(minor)];
    }
    h.name = v.name;
    h.major = v.major;
    h.minor = minor;
    h.size_name = d.size_name;
    h.replicas = d.replicas;
    h.consumers = d.consumers;
    h.status = status;
    h.deployed_at = at;
    h.by_email = by.email;
    h.by_name = by.full_name;
    h.environment = d.environment;
    h.project = d.project;
    realm.history.push_back(h);
  }

  void Deploy(const PipelineVersion& v, const std::string& project, const std::string& env,
              const std::string& status) {
    Deployment d;
    d.id = rng.Uuid();
    d.version_id = v.id;
    d.name = v.name;
    d.major = v.major;
    d.minor = v.minor;
    d.environment = env;
    d.project = project;
    // Ten values divided by 4 give index 0 for 0 to 3, 1 for 4 to 7 and 2 for 8 and 9, so the last
    // size has half as many chances as each of the others.
    const std::string& size = kSizes[static_cast<std::size_t>(rng.Between(0, 9) / 4)];
    d.size_name = size + "-" + env;
    d.consumers = size == "small" ? 10 : size == "medium" ? 20 : 40;
    d.replicas = rng.Between(1, env == "prod" ? 4 : 2);
    d.min_replicas = rng.Chance(30) ? 0 : d.replicas;
    d.status = status;
    // A degraded deployment needs one replica down and one up, so 1 becomes 2 and available ends
    // at 1. min_replicas was set from the earlier value and stays at or below replicas.
    if (status == "SERVICE_ACTIVE_BUT_DEGRADED" && d.replicas == 1) d.replicas = 2;
    d.available = d.replicas;
    if (status == "SERVICE_ERROR" || status == "NOT_DEPLOYED" || status == "STARTING") {
      d.available = 0;
    } else if (status == "SERVICE_ACTIVE_BUT_DEGRADED" || status == "DELETING") {
      d.available = d.replicas - 1;
    }
    d.created_at = anchor - rng.Between(1, 27) * kDay - rng.Between(0, 86399) * 1000;
    realm.deployments.push_back(d);
    RuntimeSettings& s = realm.settings[v.id + "|" + env];
    s.min_replicas = d.min_replicas;
    s.replicas = d.replicas;
    s.consumers = d.consumers;

    // History: earlier minors over the last weeks, then the current one.
    const std::int64_t entries = env == "prod" ? std::min<std::int64_t>(v.minor + 1, 5) : 1;
    std::int64_t at = d.created_at - (entries - 1) * rng.Between(2, 5) * kDay;
    for (std::int64_t i = 0; i < entries; ++i) {
      const std::int64_t minor = v.minor - (entries - 1 - i);
      const bool current = i == entries - 1;
      AddHistory(v, d, current ? status : (rng.Chance(15) ? "SERVICE_ERROR" : "SERVICE_ACTIVE"),
                 current ? d.created_at : at, minor);
      at += rng.Between(1, 4) * kDay;
    }
  }

  void AddUsers(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      User u;
      u.id = rng.Uuid();
      const std::string first = kFirstNames[i % 12];
      // The last name moves one place further with each round of 12: user 0 pairs first name 0
      // with last name 0, user 12 pairs first name 0 with last name 1. The round number in the
      // email keeps it unique when a pair returns after 144 users.
      const std::string last = kLastNames[(i / 12 + i) % 12];
      u.first_name = first;
      u.last_name = last;
      u.email = Lower(first) + "." + Lower(last) + (i < 12 ? "" : std::to_string(i / 12)) +
                "@acme.example";
      u.full_name = i % 5 == 3 ? "" : first + " " + last;  // some users only have first/last
      u.status = "ok";
      if (i > 0) {
        switch (i % 9) {
          case 2:
            u.status = "reset-request";
            break;
          case 4:
            u.status = "deleted";
            break;
          case 6:
            u.status = "auth-locked";
            break;
          case 7:
            // A hard lock leaves the status at "ok", so the account still counts as active in the
            // user search and can be named in the history.
            u.hard_locked = true;
            break;
          default:
            break;
        }
      }
      u.access_type = kAccessTypes[i % 6];
      u.from_identity_provider = u.access_type.rfind("INTEGRATED", 0) == 0;
      u.lumetra_access_allowed = i % 4 != 1;
      u.role = i == 0 ? "admin" : kRoles[i % 4];
      realm.users.push_back(u);
    }
  }

  void AddCredentials(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      Credential c;
      c.username = std::string(kWordsA[i % 12]) + "-api-" + std::to_string(i + 1);
      c.apikey = rng.Uuid();
      c.created_at = anchor - rng.Between(1, 120) * kDay - rng.Between(0, 86399) * 1000;
      realm.credentials.push_back(c);
    }
  }
};

Realm SeedOne(const RealmPlan& plan, std::int64_t size, std::int64_t anchor) {
  Rng rng(plan.seed);
  Realm realm;
  realm.id = rng.Uuid();
  realm.name = plan.name;
  realm.description = plan.description;
  realm.company = "Acme Integrations Ltd";
  realm.customer_identity_provider = plan.identity_provider;
  Builder b{realm, rng, anchor};

  b.AddUsers(std::max<std::int64_t>(36, size / 10));
  // With the floor of 23 credentials, even the smallest realm has three pages of 10 in
  // ListCredentials.
  b.AddCredentials(std::max<std::int64_t>(23, size / 20));
  for (const char* name : kProjects) {
    Project p;
    p.id = rng.Uuid();
    p.name = name;
    p.description = std::string("Pipelines of the ") + name + " team";
    p.owner = kDemoEmail;
    p.created_at = anchor - rng.Between(100, 300) * kDay;
    realm.projects.push_back(p);
  }

  const std::int64_t prod_target = std::max<std::int64_t>(4, size / 2);
  std::int64_t test_count = 0, prod_count = 0;
  for (const NamedPipeline& n : kNamed) {
    const Project& project = b.ProjectNamed(n.project);
    PipelineVersion v = b.AddPipeline(n.name, 1, 3, project.id);
    // v is a copy, so the marks go on the stored version, which is still the last one; they touch
    // minor 3 alone.
    if (std::string(n.name) == "failing-import") realm.versions.back().description = "Fails";
    if (std::string(n.name) == "ledger-close") realm.versions.back().has_findings = true;
    if (*n.test_status) {
      b.Deploy(v, project.name, "test", n.test_status);
      ++test_count;
    }
    if (*n.prod_status) {
      b.Deploy(v, project.name, "prod", n.prod_status);
      ++prod_count;
    }
  }
  // orders-sync has a second major version, deployed in prod only.
  {
    const Project& commerce = b.ProjectNamed("commerce");
    PipelineVersion v = b.AddPipeline("orders-sync", 2, 1, commerce.id);
    b.Deploy(v, commerce.name, "prod", "SERVICE_ACTIVE");
    ++prod_count;
  }
  // One archived pipeline.
  b.AddPipeline("legacy-ftp-drop", 1, 2, b.ProjectNamed("platform-ops").id);
  for (auto& v : realm.versions) {
    if (v.name == "legacy-ftp-drop") v.disabled = true;
  }

  // The named pipelines already count: 4 in test and 5 in prod, including orders-sync 2.1. At size
  // 4 the loop therefore adds nothing; at size 40 it runs 36 times, and the 15 further prod
  // deployments are done by i = 28.
  for (std::int64_t i = 0; test_count < size || prod_count < prod_target; ++i) {
    // 12 * 10 word pairs give 120 names: i = 0 is customer-sync, 12 is customer-export, and at 120
    // customer-sync returns as customer-sync-1.
    const std::string name = std::string(kWordsA[i % 12]) + "-" + kWordsB[(i / 12) % 10] +
                             (i < 120 ? "" : "-" + std::to_string(i / 120));
    const Project& project = realm.projects[static_cast<std::size_t>(i % 6)];
    PipelineVersion v = b.AddPipeline(name, 1, rng.Between(0, 4), project.id);
    if (test_count < size) {
      b.Deploy(v, project.name, "test", kStatusCycle[i % 12]);
      ++test_count;
    }
    if (prod_count < prod_target && i % 2 == 0) {
      // Index 7 is the degraded status and 0 the active one; i = 4, 10, 16 and so on get the
      // first.
      b.Deploy(v, project.name, "prod", kStatusCycle[(i / 2) % 3 == 2 ? 7 : 0]);
      ++prod_count;
    }
  }

  realm.licence.plan = plan.plan;
  // For size 40 this gives 60 pipelines, 120 RTU in test, 160 in prod and 80 licences; the floors
  // apply to small sizes. All four are set whatever the plan, and the reports pick those that fit
  // it.
  realm.licence.contracted_pipelines = std::max<std::int64_t>(50, size + size / 2);
  realm.licence.contracted_rtu_test = std::max<std::int64_t>(80, size * 3);
  realm.licence.contracted_rtu_prod = std::max<std::int64_t>(120, size * 4);
  realm.licence.licenses = std::max<std::int64_t>(60, size * 2);
  return realm;
}

}  // namespace

std::int64_t RtuPerReplica(const std::string& size_name) {
  // Only the start is compared, because the name carries the environment, as in "large-prod".
  // Anything but large and medium counts 1.
  if (size_name.rfind("large", 0) == 0) return 4;
  if (size_name.rfind("medium", 0) == 0) return 2;
  return 1;
}

std::vector<Realm> SeedRealms(std::int64_t size, std::int64_t anchor) {
  size = std::max<std::int64_t>(4, size);
  const RealmPlan plans[] = {
      {kMainRealm, "Production integrations of Acme", "Subscription Based Model", true, 1},
      {"acme-labs", "Experiments and prototypes", "Capacity Based Model", false, 2},
      {"acme-legacy", "Integrations kept on the old contract", "Pipeline Based Model", false, 3},
      {"acme-edge", "", "Unbundle Based Model", true, 4},
  };
  std::vector<Realm> realms;
  // The first realm gets the full size, the others a quarter but at least 4: size 40 gives 40, 10,
  // 10 and 10.
  for (std::size_t i = 0; i < std::size(plans); ++i) {
    realms.push_back(
        SeedOne(plans[i], i == 0 ? size : std::max<std::int64_t>(4, size / 4), anchor));
  }
  return realms;
}

}  // namespace lumetra::sim
