// Every record the platform answers with: the first byte picks the record, the rest is the
// answer's body. Each answer is decoded (as one record and as a list), then turned into the
// rows and texts the commands print, and printed as a table and as JSON.
#include <functional>
#include <sstream>
#include <string>

#include "accounts/realm_discovery.h"
#include "apimgmt/credentials.h"
#include "deployments/create.h"
#include "deployments/history.h"
#include "deployments/listing.h"
#include "deployments/records.h"
#include "deployments/status.h"
#include "fuzz_input.h"
#include "json/decode.h"
#include "licenses/environments.h"
#include "licenses/models.h"
#include "licenses/records.h"
#include "licenses/reports.h"
#include "metrics/records.h"
#include "metrics/report.h"
#include "output/printer.h"
#include "output/table.h"
#include "pipelines/detail.h"
#include "pipelines/records.h"
#include "pipelines/search.h"
#include "platform/status.h"
#include "projects/projects.h"
#include "realms/realm.h"
#include "users/permissions.h"
#include "users/users.h"

namespace {

using lumetra::fuzz::FuzzInput;
namespace json = lumetra::json;
namespace output = lumetra::output;

// Both calls get the same rows and differ only in the last argument, so one set of rows goes
// through both output forms. The text lands in a local stream and the results are dropped, because
// this helper looks for crashes in the printing and not at what is printed.
void Print(const output::Headers& headers, const output::Values& rows,
           const output::Headers& placeholders = {}) {
  std::ostringstream out;
  (void)output::PrintValues(out, headers, rows, placeholders, false);
  (void)output::PrintValues(out, headers, rows, placeholders, true);
}

// Wraps the single row in a list of one, so that it takes the same path as many rows.
void Print(const output::Headers& headers, const output::Value& row,
           const output::Headers& placeholders = {}) {
  Print(headers, output::Values{row}, placeholders);
}

// Gives the printed text of a table, so that two tables built in different ways can be compared by
// what a user would see.
std::string Printed(const output::Table& table) {
  std::ostringstream out;
  (void)table.Print(out);
  return out.str();
}

void PrintJson(const json::OrderedJson& value) {
  std::ostringstream out;
  (void)output::PrintJson(out, value);
}

// Decodes `body` as one T and as a list of T; `use` sees every record that decoded.
template <class T>
void Decode(std::string_view body, const std::function<void(const T&)>& use) {
  // The braces give the plain members of the record a defined value, so a member that the body
  // leaves out is not read uninitialised later.
  T record{};
  // A truthy result here is an error, hence the negation: `use` sees the record only when nothing
  // was reported.
  if (!json::DecodeRecordPartial(body, T::kTypeName, record)) use(record);
  // The list attempt runs whether or not the first one succeeded. For one body `use` may therefore
  // run not at all, once for the record, or once for each item of the list.
  lumetra::Result<std::vector<T>> list = json::DecodeList<T>(body, T::kTypeName);
  if (list) {
    for (const T& item : *list) use(item);
  }
}

// The user-permissions answer (its record is private to the users family).
struct UserPermissions {
  // Decode<T> hands T::kTypeName to the JSON decoders, so a record used with it must have this
  // member.
  static constexpr const char* kTypeName = "UserPermissions";
  std::vector<std::string> scopes;
  // Self is deduced, so the same member list can serve a const record as well as one being filled.
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("scopes", self.scopes);
  }
};

using Decoder = void (*)(std::string_view body);

// The position of an entry is the value that selects it, so adding, removing or moving entries
// changes which decoder a saved input reaches. The lambdas capture nothing, which is what lets
// them convert to the plain function pointers of Decoder.
const Decoder kDecoders[] = {
    [](std::string_view body) {
      Decode<lumetra::deployments::DeploymentElement>(body, [](const auto& deployment) {
        output::Table table(lumetra::deployments::DeploymentHeaders(), {});
        for (const std::string& cell : lumetra::deployments::DeploymentCells(deployment)) {
          table.AddText(cell);
        }
        // Closes the row once all the cells of this deployment are in.
        table.EndRow();
        std::ostringstream out;
        (void)table.Print(out);
        (void)lumetra::deployments::ReplicasCell(deployment);
        (void)lumetra::deployments::SizeWord(deployment.active_configuration.name);
        (void)lumetra::deployments::StatusFilterKey(
            lumetra::deployments::StatusLabel(deployment.status));
        // The JSON form reads back with the record's numbers, and null for an unset minimum.
        output::JsonListPrinter printer;
        // One record is added, so the printed list must read back with exactly one element.
        printer.Add(deployment);
        std::ostringstream json_out;
        printer.Print(json_out);
        lumetra::Result<json::Json> reread = json::Parse(json_out.str());
        // This check has to come before the lines below, which dereference the parse result and
        // index its first element.
        FUZZ_CHECK(reread.ok() && reread->size() == 1);
        const json::Json& config = (*reread)[0]["activeConfiguration"];
        const auto& active = deployment.active_configuration;
        FUZZ_CHECK(config["actualConsumers"] == active.actual_consumers);
        FUZZ_CHECK(config["replicaCount"] == active.replica_count);
        // An optional minimum has two valid forms. A set value of 2 must read back as 2, while an
        // unset one must be null, so that it cannot be mistaken for a minimum of 0.
        FUZZ_CHECK(active.min_replica_count ? config["minReplicaCount"] == *active.min_replica_count
                                            : config["minReplicaCount"].is_null());
        FUZZ_CHECK((*reread)[0]["pipeline"]["versionMinor"] == deployment.pipeline.version_minor);
      });
    },
    [](std::string_view body) {
      Decode<lumetra::deployments::HistoryElement>(body, [](const auto& history) {
        output::Table table(lumetra::deployments::HistoryHeaders(), {});
        // All the entries of one history share one table; a history without entries prints a table
        // without rows.
        for (const auto& entry : history.content) {
          lumetra::deployments::AddHistoryRow(table, entry);
        }
        std::ostringstream out;
        (void)table.Print(out);
      });
      // The rows made as the entries are read are those of the page decoded whole.
      using lumetra::deployments::HistoryElement;
      output::Table streamed(lumetra::deployments::HistoryHeaders(), {});
      // Appends rows to `streamed` while reading and returns the page, of which the totals are
      // compared below.
      const HistoryElement page = lumetra::deployments::DecodeHistoryRows(body, streamed);
      // The result of this decode is dropped on purpose, so a body that fails partway is compared
      // too. The streamed rows must then match whatever entries `whole` holds at that point.
      HistoryElement whole;
      (void)json::DecodeRecordPartial(body, HistoryElement::kTypeName, whole);
      output::Table held(lumetra::deployments::HistoryHeaders(), {});
      for (const auto& entry : whole.content) lumetra::deployments::AddHistoryRow(held, entry);
      // Totals and printed text must both agree. The trap ends the process at once, which makes
      // the fuzzer keep the input as a crash.
      if (page.total_elements != whole.total_elements || page.total_pages != whole.total_pages ||
          Printed(streamed) != Printed(held)) {
        __builtin_trap();
      }
    },
    [](std::string_view body) {
      Decode<lumetra::deployments::ValidationResponse>(body, [](const auto& response) {
        (void)lumetra::deployments::ValidationFindingsText(response);
      });
    },
    [](std::string_view body) {
      const auto sizes = lumetra::deployments::DecodeConfigurationSizes(std::string(body));
      // The sizes are decoded once and then looked up under three ordinary names and an empty one,
      // whatever the body defined, so that present and absent sizes can both come up.
      for (const char* size : {"SMALL", "MEDIUM", "LARGE", ""}) {
        (void)lumetra::deployments::RuntimeConfigurationId(sizes, size);
      }
    },
    [](std::string_view body) {
      // The two TopLevelMemberText calls after this decode work on the raw body, so they also run
      // on bodies that do not decode as a pipeline.
      Decode<lumetra::pipelines::Latest>(body, [](const auto& pipeline) {
        Print(lumetra::pipelines::SummaryHeaders(), lumetra::pipelines::SummaryRow(pipeline));
        PrintJson(lumetra::pipelines::AllSpecsDocument(pipeline));
      });
      (void)lumetra::pipelines::TopLevelMemberText(body, "flowSpec");
      (void)lumetra::pipelines::TopLevelMemberText(body, "name");
    },
    [](std::string_view body) {
      Decode<lumetra::pipelines::Pipeline>(body, [](const auto& page) {
        Print(lumetra::pipelines::SearchHeaders(), lumetra::pipelines::SearchRows(page));
      });
    },
    [](std::string_view body) {
      Decode<lumetra::licenses::LicenseResponse>(body, [](const auto& licenses) {
        // The plan name comes from the body, so the choice of headers and the FindPlan lookup both
        // have to cope with arbitrary text.
        Print(lumetra::licenses::RealmHeaders(licenses.plan_name),
              lumetra::licenses::RealmRow("realm", licenses));
        (void)lumetra::licenses::FindPlan(licenses.plan_name);
      });
    },
    [](std::string_view body) {
      Decode<lumetra::licenses::ProjectsResponse>(body, [](const auto& projects) {
        // ProjectRows can fail on a record that decoded well, so the rows are dereferenced only on
        // success.
        lumetra::Result<output::Values> rows = lumetra::licenses::ProjectRows("realm", projects);
        if (rows) Print(lumetra::licenses::ProjectHeaders(projects.plan_name), *rows);
      });
    },
    [](std::string_view body) {
      Decode<lumetra::licenses::PipelineResponse>(body, [](const auto& response) {
        // The environments and the model name are fixed; only the deployments vary with the input.
        const std::vector<std::string> environments = {"test", "prod", "dev"};
        Print(lumetra::licenses::PipelineHeaders("Pipeline Based Model"),
              lumetra::licenses::PipelineRows("realm", response.deployments, environments));
      });
    },
    [](std::string_view body) {
      // Collects the names from both decode attempts before any are formatted or sorted. The
      // callback holds a reference to this vector, which is fine because Decode calls it before
      // returning.
      std::vector<std::string> names;
      Decode<lumetra::licenses::EnvironmentName>(
          body, [&names](const auto& environment) { names.push_back(environment.name); });
      for (const auto& name : names) (void)lumetra::licenses::formatEnvironmentName(name);
      lumetra::licenses::SortEnvironmentNames(names, "test,prod");
    },
    [](std::string_view body) {
      Decode<lumetra::metrics::MetricsResponse>(body, [](const auto& response) {
        Print(lumetra::metrics::MetricsHeaders(), lumetra::metrics::MetricsRow(response),
              lumetra::metrics::MetricsPlaceholders());
      });
    },
    [](std::string_view body) {
      Decode<lumetra::realms::Realm>(body, [](const auto& realm) {
        Print(lumetra::realms::RealmHeaders(), lumetra::realms::RealmRow(realm));
      });
    },
    [](std::string_view body) {
      Decode<lumetra::users::UserResponse>(body, [](const auto& response) {
        // The same users are laid out without and with the provider columns.
        for (bool with_provider : {false, true}) {
          Print(lumetra::users::UserHeaders(with_provider),
                lumetra::users::UserRows(response.content, with_provider));
        }
        PrintJson(response.ToJson());
      });
      // The rows made as the users are read are those of the page decoded whole, with or
      // without the provider columns; both fail alike.
      using lumetra::users::UserResponse;
      // Decoded once, outside the loop, as the reference for both layouts.
      const lumetra::Result<UserResponse> whole =
          json::DecodeRecord<UserResponse>(body, UserResponse::kTypeName);
      for (bool with_provider : {false, true}) {
        // DecodeUserRows is not told which layout is wanted, so the streamed table starts with the
        // provider headers in both rounds.
        output::Table streamed(lumetra::users::UserHeaders(true), {});
        const auto bounds = lumetra::users::DecodeUserRows(body, streamed);
        // Success is compared first, and then the error texts. After a shared failure there is no
        // page to read, so the round ends before `whole` or `bounds` is dereferenced.
        if (bounds.ok() != whole.ok()) __builtin_trap();
        if (!whole) {
          if (bounds.error().message() != whole.error().message()) __builtin_trap();
          continue;
        }
        // Cuts the wide table down to the column count of the narrow layout, so that it can be
        // compared with `held`, which is built without the provider columns.
        if (!with_provider) streamed.KeepColumns(lumetra::users::UserHeaders(false).size());
        output::Table held(lumetra::users::UserHeaders(with_provider), {});
        for (const auto& user : whole->content) {
          lumetra::users::AddUserRow(held, user, with_provider);
        }
        // Beyond the printed rows, the paging values must agree, since the streamed path returns
        // them separately from the table.
        if (bounds->TotalPages != whole->total_pages || bounds->First != whole->first ||
            bounds->Last != whole->last || Printed(streamed) != Printed(held)) {
          __builtin_trap();
        }
      }
    },
    [](std::string_view body) {
      Decode<UserPermissions>(body, [](const auto& permissions) {
        const output::Values rows = lumetra::users::PermissionRows(permissions.scopes);
        output::Headers headers;
        // The headers are taken from the keys of the first row, each key serving as its own title.
        // Without rows there is no first row to look at, and the headers stay empty.
        if (!rows.empty()) {
          for (const auto& [key, cell] : rows.front()) headers.push_back({{key, key}});
        }
        Print(headers, rows);
      });
    },
    [](std::string_view body) {
      // The same body is tried as three record types. The callbacks are empty because decoding is
      // all that is exercised here.
      Decode<lumetra::apimgmt::ApiCredential>(body, [](const auto&) {});
      Decode<lumetra::apimgmt::ApiCredentialsContent>(body, [](const auto&) {});
      Decode<lumetra::apimgmt::ApiUrl>(body, [](const auto&) {});
    },
    [](std::string_view body) {
      Decode<lumetra::accounts::RealmResponse>(body, [](const auto&) {});
    },
    [](std::string_view body) {
      // ProjectList takes the raw body and returns JSON itself, so Decode is not involved.
      const lumetra::json::Json projects = lumetra::projects::ProjectList(body);
      std::ostringstream out;
      (void)output::PrintJson(out, projects);
    },
    [](std::string_view body) {
      // The statuses cover success, client errors and server errors, each paired with the same
      // arbitrary body.
      for (long status : {200L, 204L, 400L, 401L, 403L, 404L, 409L, 500L, 502L}) {
        (void)lumetra::platform::MapStatus(status, std::string(body));
      }
    },
};

}  // namespace

// The fuzzing engine calls this many times in one process, so each run works only on its own input
// and locals.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  // The remainder keeps the index inside the table: with 18 entries, a first byte of 20 picks
  // index 2, the ValidationResponse decoder. The byte has to be taken before Rest(), so that it is
  // not part of the body.
  kDecoders[choice % std::size(kDecoders)](input.Rest());
  return 0;
}
