// The real client against the real simulator (lumetractl-sim), through every command family.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "support/background_program.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testsupport::BackgroundProgram;
using testsupport::ConfigHome;
using testsupport::RunLumetractl;
using testsupport::RunProgram;
using testsupport::RunResult;

// Starts a simulator on a free port, points the client at it through environment variables and
// checks exit statuses and printed text. TourE2E gives every test its own simulator and an account
// imported before the body runs, and checks at the end that the simulator stopped with status 0.
// SimulatorProgram instead lets a test choose the `serve` options and restart the program while
// the imported account stays. Ids are not fixed in the tests: Words and Cell pick them out of
// printed tables and pass them to later commands. Within a test the commands share one simulator's
// state, so their order matters.
constexpr const char* kVersionCheckKey = "SimVersionCheckKey0000000000Lmtr";

// Splits at any run of blanks and knows no quotes, so a cell of two words counts as two and an
// empty cell vanishes from the count.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The word in `column` of the table row (0 = the header) whose words include `key`.
std::string Cell(const std::string& table, const std::string& key, std::size_t column) {
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> words = Words(line);
    // The key must equal a whole word, so `orders-sync` does not match a longer name that contains
    // it. The first such row that is long enough wins; a row with too few words is passed over,
    // and with no match the caller gets an empty string.
    if (std::find(words.begin(), words.end(), key) != words.end() && column < words.size()) {
      return words[column];
    }
  }
  return "";
}

class TourE2E : public ::testing::Test {
 protected:
  // A simulator whose deployments come up in 100 ms steps, and an account of it imported
  // through `config set` into a fresh configuration directory.
  void SetUp() override {
    // Port 0 lets the system choose a free port, so the real one is known only from the URL line
    // awaited next.
    sim_ = std::make_unique<BackgroundProgram>(
        LUMETRACTL_SIM_BIN, std::vector<std::string>{"serve", "--port", "0", "--tick-ms", "100"});
    url_ = sim_->WaitForLine("URL: ", std::chrono::seconds(30));
    ASSERT_FALSE(url_.empty()) << sim_->err();
    home_.Prepare();
    RunResult issued =
        RunProgram(LUMETRACTL_SIM_BIN,
                   {"issue-account", "--out", home_.home() + "/account.json", "--url", url_});
    ASSERT_EQ(issued.status, 0) << issued.err;
    // The simulator prints the client command that imports the account; the last `lumetractl ` in
    // its output starts it. Nine words are the program name and eight arguments, and the name is
    // dropped below because Run takes arguments only.
    std::vector<std::string> config_set = Words(issued.out.substr(issued.out.rfind("lumetractl ")));
    ASSERT_EQ(config_set.size(), 9u) << issued.out;
    config_set.erase(config_set.begin());
    RunResult imported = Run(config_set);
    ASSERT_EQ(imported.status, 0) << imported.out;
    // Status 0 alone does not show that the import went through, so the closing message is checked
    // too.
    ASSERT_NE(imported.out.find("Configuration completed successfully"), std::string::npos);
  }

  // The simulator stops cleanly and never saw a request the client should not send.
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the simulator may not have
    // been created.
    if (!sim_) return;
    // The simulator is stopped before its error output is searched, so that a complaint it writes
    // late still counts.
    EXPECT_EQ(sim_->Stop(SIGTERM), 0);
    EXPECT_EQ(sim_->err().find("contract violation"), std::string::npos) << sim_->err();
  }

  // Runs the client against this test's simulator, with `keys` as its standard input for the
  // commands that page interactively. The poll interval is cut to 200 ms so that `--wait` tests
  // see several steps without taking long.
  RunResult Run(const std::vector<std::string>& args, const std::string& keys = "") {
    testsupport::RunOptions options =
        home_.Options({{"LUMETRACTL_API_HOST", url_},
                       {"LUMETRACTL_VERSION_CHECK_KEY", kVersionCheckKey},
                       {"LUMETRACTL_TEST_POLL_INTERVAL_MS", "200"}});
    options.stdin_text = keys;
    return RunLumetractl(args, options);
  }

  // The id is the second word (column 1) of the row that holds the name. An unknown name gives an
  // empty string, not a failure, so a caller that depends on the id should check it.
  std::string PipelineId(const std::string& name) {
    return Cell(Run({"get", "pipeline", "-n", name}).out, name, 1);
  }

  // Members are destroyed in reverse order, so the simulator object goes before the configuration
  // directory.
  ConfigHome home_;
  std::unique_ptr<BackgroundProgram> sim_;
  std::string url_;
};

// One client command with what it must give. `keys` comes last and has a default, so rows for
// commands that read no input leave it out.
struct Step {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> expected;  // texts the output holds
  std::string keys = "";
};

// Runs the steps in order and goes on after a failed one. Later steps may build on earlier ones,
// so the first failure reported is the one to look at first. The expected texts are searched in
// standard output only, in any order; standard error just goes into the failure message for the
// status.
void RunSteps(const std::function<RunResult(const Step&)>& run, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    std::string line;
    for (const std::string& arg : step.args) line += arg + " ";
    SCOPED_TRACE(line);
    RunResult result = run(step);
    EXPECT_EQ(result.status, step.status) << result.out << result.err;
    for (const std::string& text : step.expected) {
      EXPECT_NE(result.out.find(text), std::string::npos) << "missing: " << text << "\n"
                                                          << result.out;
    }
  }
}

// Walks one simulator through a single long story: what one step creates, rolls back or deletes is
// what the next ones look up.
TEST_F(TourE2E, EveryCommandFamily) {
  const std::string orders = PipelineId("orders-sync");
  ASSERT_FALSE(orders.empty());
  const std::string history =
      Run({"get", "deployment-history", "-n", "orders-sync", "-m", "1"}).out;
  // In the history table the id is the first word of the row for version 1.3; in the deployment
  // table below it is the third.
  const std::string history_id = Cell(history, "1.3", 0);
  const std::string prod_orders =
      Cell(Run({"get", "deployment", "-e", "prod", "-n", "orders-sync"}).out, "1.3", 2);
  ASSERT_FALSE(history_id.empty()) << history;
  ASSERT_FALSE(prod_orders.empty());

  // The whole list is built before its first step runs, so every id in it must exist in the fresh
  // simulator. The order carries meaning: the rollback takes orders-sync from 1.3 to 1.2, the
  // restore brings 1.3 back, and the history grows from 4 elements to 6. The second delete of the
  // same deployment must then report that it is gone, still with status 0. The realm switch stands
  // near the end because the commands after it answer for acme-legacy, which has another license
  // model.
  const std::vector<Step> steps = {
      {{"config", "view"}, 0, {"account-0", "acme,acme-labs,acme-legacy,acme-edge", "true"}},
      {{"get", "realm"}, 0, {"REALM-ID", "acme", "Production integrations of Acme"}},
      {{"get", "project"}, 0, {"commerce", "finance", "logistics"}},
      {{"get", "project", "-n", "finance"}, 0, {"finance"}},
      {{"get", "pipeline"}, 0, {"asset-sync", "You have 29 pipelines - page 1 of 3"}},
      {{"get", "pipeline", "--page", "3"}, 0, {"stock-sync"}},
      {{"get", "pipeline", "-a"}, 0, {"legacy-ftp-drop", "true"}},
      {{"get", "pipeline", "-n", "orders-sync", "--show-versions"}, 0, {"1.0", "1.3", "2.1"}},
      {{"get", "pipeline", "--pipeline-id", orders}, 0, {orders, "1.3", "commerce"}},
      {{"get", "pipeline", "--pipeline-id", orders, "--flowspec"}, 0, {"\"start\": ["}},
      {{"get", "pipeline", "--pipeline-id", orders, "--allspecs"}, 0, {"\"triggerSpec\": {"}},
      {{"get", "pipeline", "--pipeline-id", "no-such-id"}, 0, {"Pipeline no-such-id not found"}},
      {{"create", "project", "-n", "tour", "-d", "Made by the \"tour\""},
       0,
       {"Project tour created"}},
      {{"create", "project", "-n", "tour", "-d", "again"}, 0, {"Project tour already exists"}},
      {{"create", "pipeline", "-n", "tour-flow", "-p", "tour"},
       0,
       {"Pipeline created successfully"}},
      {{"get", "pipeline", "-n", "tour-flow"}, 0, {"tour-flow", "1.0", "tour"}},
      {{"get", "project"}, 0, {"tour"}},
      {{"get", "deployment"}, 0, {"crm-contacts", "Error", "Degraded", "Restored", "Not deployed"}},
      {{"get", "deployment", "--status", "Degraded"}, 0, {"invoice-export"}},
      {{"get", "deployment", "-e", "prod", "-p", "commerce"}, 0, {"orders-sync", "prod"}},
      {{"get", "deployment", "-n", "no-such-pipeline"}, 0, {"No resources found."}},
      {{"create", "deployment", "--pipeline-id", orders},
       1,
       {"Error deploying to controller:", "- Retry using the `--redeploy` flag"}},
      {{"create", "deployment", "--pipeline-id", PipelineId("ledger-close")},
       1,
       {"Pipeline Validation Failed:", "• FLOW-001:", "  - STEP-404:"}},
      {{"get", "deployment-history", "-n", "orders-sync", "-m", "1", "--size", "2"},
       0,
       {"Page: 1", "Size: 2", "Total element: 4", "Total Pages: 1", "ACTION BY"}},
      {{"set", "deployment", "--id", prod_orders, "--rollback", "-e", "prod"},
       0,
       {"Rollback successful!"}},
      {{"get", "deployment", "-d", prod_orders, "-e", "prod"}, 0, {"1.2", "Rollback"}},
      {{"set", "deployment", "--history-id", history_id, "--restore", "-e", "prod"},
       0,
       {"Restore successful!"}},
      {{"get", "deployment", "-d", prod_orders, "-e", "prod"}, 0, {"1.3", "Restored"}},
      {{"get", "deployment-history", "-n", "orders-sync", "-m", "1"},
       0,
       {"Total element: 6", "Restored", "Rollback", "ada.lovelace@acme.example"}},
      {{"delete", "deployment", "-d", prod_orders, "-e", "prod"}, 0, {"Deployment deleted"}},
      {{"delete", "deployment", "-d", prod_orders, "-e", "prod"}, 0, {"Deployment not found"}},
      {{"get", "metrics", "--pipeline-name", "invoice-export", "--pipeline-version", "1",
        "--relative-date", "last 2 hours"},
       0,
       {"invoice-export", "Degraded", "%", "MiB", " ms"}},
      {{"get", "metrics", "--pipeline-name", "stock-levels", "--pipeline-version", "1"},
       1,
       {"No deployment of stock-levels 1 in test"}},
      {{"get", "license"}, 0, {"Subscription Based Model", "CONTRACTED-PROD-RTU"}},
      {{"get", "license", "--by-project"}, 0, {"TOTAL-PIPELINES", "commerce"}},
      {{"get", "license", "--by-pipeline"}, 0, {"PIPELINE", "invoice-export"}},
      {{"get", "user-permissions", "-e", "ada.lovelace@acme.example"},
       0,
       {"deployment (PROD)", "CRD", "restart", "export, import"}},
      {{"get", "user-permissions", "-e", "nobody@example.com"}, 1, {"No users found"}},
      {{"create", "api-mgmt-credentials", "-u", "tour-client", "-p", "tour-pass"},
       0,
       {"Username:   tour-client", "Apikey:", "SAVE YOUR API KEY"}},
      {{"get", "api-mgmt-credentials", "-u", "tour"}, 0, {"tour-client", "1/1"}, "q\n"},
      {{"get", "api-mgmt-url", "-o"}, 0, {"\"ApiUrl\": \"" + url_ + "/api-management/acme/v1\""}},
      {{"delete", "api-mgmt-credentials", "-u", "tour-client"}, 0, {"User: tour-client deleted"}},
      {{"get", "api-mgmt-credentials", "-u", "tour"}, 0, {"No credentials found"}, "q\n"},
      {{"config", "use", "--realm", "acme-legacy"}, 0, {}},
      {{"get", "license"}, 0, {"Pipeline Based Model", "USED-LICENSES"}},
      {{"get", "config"}, 0, {"acme-legacy", "ada.lovelace@acme.example", url_}},
  };
  RunSteps([this](const Step& s) { return Run(s.args, s.keys); }, steps);
}

// The client polls every 200 ms here and a replica comes up every 100 ms: three replicas show
// their progress over the polls; the pipeline named to fail ends in error.
TEST_F(TourE2E, WaitEndsDeployedOrInError) {
  RunResult up = Run({"create", "deployment", "--pipeline-id", PipelineId("stock-levels"),
                      "--replicas", "3", "--wait"});
  EXPECT_EQ(up.status, 0);
  // Both searches find the first occurrence, so the comparison below proves that a starting line
  // was printed before the line with all three replicas up.
  const std::size_t starting = up.out.find("Starting   ");
  const std::size_t deployed = up.out.find("Deployed   3/3/3");
  ASSERT_NE(starting, std::string::npos) << up.out;
  ASSERT_NE(deployed, std::string::npos) << up.out;
  EXPECT_LT(starting, deployed);
  EXPECT_NE(up.out.find("\nSuccessful deployment\n"), std::string::npos) << up.out;

  RunResult down = Run({"create", "deployment", "--pipeline-id", PipelineId("failing-import"), "-e",
                        "prod", "--wait"});
  // A deployment that was accepted but then failed still ends with status 0, unlike one refused at
  // creation, which gives 1 in the tour. Only the text tells the outcome here.
  EXPECT_EQ(down.status, 0);
  EXPECT_NE(down.out.find("Aborted: an error in the process and deployment"), std::string::npos)
      << down.out;
  // Both are listed afterwards with their outcome.
  EXPECT_NE(Run({"get", "deployment", "-n", "stock-levels"}).out.find("Deployed"),
            std::string::npos);
  // The filter gets just the first part of the name failing-import.
  EXPECT_NE(Run({"get", "deployment", "-e", "prod", "-n", "failing"}).out.find("Error"),
            std::string::npos);
}

// The keys drive the pager one line at a time: `s` goes forward, `a` goes back and `q` quits, so
// the pages shown are 1, 2, 3 and 2 again.
TEST_F(TourE2E, PagingThroughUsersWithKeys) {
  RunResult result = Run({"get", "users", "--size", "10"}, "s\ns\na\nq\n");
  EXPECT_EQ(result.status, 0) << result.out;
  // 36 users, 4 archived: 32 active users make 4 pages of 10.
  const std::string counters[] = {"\n1/4\n", "\n2/4\n", "\n3/4\n"};
  std::size_t at = 0;
  for (const std::string& counter : counters) {
    // Each search starts where the previous counter was found, which checks the order as well as
    // the presence. After the loop `at` stands on the 3/4 counter, so the next 2/4 found can only
    // be the return to page 2.
    at = result.out.find(counter, at);
    ASSERT_NE(at, std::string::npos) << counter << result.out;
  }
  EXPECT_NE(result.out.find("\n2/4\n", at), std::string::npos) << "back to page 2";
  EXPECT_NE(result.out.find("Ada Lovelace"), std::string::npos);
  EXPECT_NE(result.out.find("AUTHENTICATION-RULE"), std::string::npos);

  RunResult archived = Run({"get", "users", "--archived", "--size", "10"}, "q\n");
  EXPECT_NE(archived.out.find("Archived"), std::string::npos) << archived.out;
  // The blanks around Ok keep the check to a separate word, so letters inside a longer word do not
  // trip it.
  EXPECT_EQ(archived.out.find(" Ok "), std::string::npos) << archived.out;
}

}  // namespace

// The simulator program's own options, each with the client.
class SimulatorProgram : public ::testing::Test {
 protected:
  // Starts `serve` with the options and imports an issued account (once per test).
  std::unique_ptr<BackgroundProgram> Start(std::vector<std::string> options) {
    options.insert(options.begin(), "serve");
    auto sim = std::make_unique<BackgroundProgram>(LUMETRACTL_SIM_BIN, options);
    url_ = sim->WaitForLine("URL: ", std::chrono::seconds(30));
    // The certificate line appears only with `--tls`, so the wait is short: other starts run into
    // this limit and leave `cert_` empty, which Run takes as plain HTTP.
    cert_ = sim->WaitForLine("  export SSL_CERT_FILE=", std::chrono::milliseconds(200));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the import below is skipped when there is no URL.
    EXPECT_FALSE(url_.empty()) << sim->err();
    // A second Start in the same test keeps the first account, whose endpoint holds the port. A
    // restart must therefore use the same port again.
    if (!imported_ && !url_.empty()) {
      home_.Prepare();
      RunResult issued = RunProgram(
          LUMETRACTL_SIM_BIN, {"issue-account", "--out", home_.home() + "/a.json", "--url", url_});
      // The search starts at `config set`, after the program name, so no word has to be removed as
      // in TourE2E.
      std::vector<std::string> config_set =
          Words(issued.out.substr(issued.out.rfind("config set")));
      // Run reads `url_` and `cert_`, so both must be set before the import.
      EXPECT_EQ(Run(config_set).status, 0);
      imported_ = true;
    }
    return sim;
  }
  RunResult Run(const std::vector<std::string>& args) {
    std::map<std::string, std::optional<std::string>> env = {
        {"LUMETRACTL_API_HOST", url_}, {"LUMETRACTL_VERSION_CHECK_KEY", kVersionCheckKey}};
    // Makes the client trust the certificate the simulator printed; without TLS the variable is
    // not set at all.
    if (!cert_.empty()) env["SSL_CERT_FILE"] = cert_;
    return RunLumetractl(args, home_.Options(env));
  }

  testsupport::TempDir dir_;
  ConfigHome home_;
  std::string url_, cert_;
  bool imported_ = false;
};

// Stops the simulator once with SIGINT and once with SIGTERM; both must end it with status 0.
TEST_F(SimulatorProgram, StateSurvivesARestartOnTheSamePort) {
  const std::string state = dir_.File("realms.json");
  auto sim = Start({"--port", "0", "--state", state});
  ASSERT_EQ(Run({"create", "project", "-n", "kept", "-d", "across runs"}).status, 0);
  // The stop must come before the next Start: assigning to `sim` destroys the old program only
  // after the new one has been started, and both need the same port.
  EXPECT_EQ(sim->Stop(SIGINT), 0);
  EXPECT_NE(sim->out().find("lumetractl-sim stopped."), std::string::npos);
  ASSERT_TRUE(testsupport::FileExists(state));

  // The same port again (the account's endpoint), the same state.
  const std::string port = url_.substr(url_.rfind(':') + 1);
  sim = Start({"--port", port, "--state", state});
  EXPECT_NE(Run({"get", "project"}).out.find("kept"), std::string::npos);
  // While it runs, the port is taken: a clear error, status 1.
  RunResult second = RunProgram(LUMETRACTL_SIM_BIN, {"serve", "--port", port});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + port + ": the port is already in use"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(sim->Stop(SIGTERM), 0);

  // Valid JSON with the wrong content, so it takes more than a parser to refuse it. It is written
  // after the stop, when no running simulator uses the file.
  testsupport::WriteFile(state, "{\"not\": \"a state\"}");
  RunResult broken = RunProgram(LUMETRACTL_SIM_BIN, {"serve", "--port", "0", "--state", state});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("is not a state file"), std::string::npos) << broken.err;
}

TEST_F(SimulatorProgram, TlsWithThePrintedCertificate) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: SSL_CERT_FILE; the Windows program trusts the certificate store";
  auto sim = Start({"--port", "0", "--tls"});
  ASSERT_EQ(url_.rfind("https://127.0.0.1:", 0), 0u) << url_;
  // Without this check an empty path would make Run leave out SSL_CERT_FILE, and the failure would
  // show up later as a connection error.
  ASSERT_FALSE(cert_.empty());
  RunResult realm = Run({"get", "realm"});
  EXPECT_EQ(realm.status, 0);
  EXPECT_NE(realm.out.find("Production integrations of Acme"), std::string::npos) << realm.out;
  // The file is looked for only after the stop, since the certificate has to exist as long as the
  // simulator serves.
  EXPECT_EQ(sim->Stop(SIGTERM), 0);
  EXPECT_FALSE(testsupport::FileExists(cert_)) << "the certificate goes with the simulator";
}

// The notice comes with status 0, so the import in Start, which is checked by status alone, can
// pass here as well. The exact comparison of the output shows that no table is printed besides the
// notice.
TEST_F(SimulatorProgram, DeprecateStopsEveryCommand) {
  auto sim = Start({"--port", "0", "--deprecate"});
  RunResult result = Run({"get", "deployment"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_EQ(sim->Stop(SIGTERM), 0);
}

// Wrong usage gives status 2 and the usage text, while failures at run time, such as a taken port
// or a broken state file, give 1. The cases include a port above 65535, a size that is no number,
// a bind address other than loopback, a missing `--out` and an unknown command.
TEST_F(SimulatorProgram, BadOptionsAreRefused) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"serve", "--port", "70000"},
           {"serve", "--seed-size", "x"},
           {"serve", "--bind", "0.0.0.0"},
           {"issue-account"},
           {"issue-account", "--out", "f", "--url", "http://example.com"},
           {"nothing"}}) {
    RunResult result = RunProgram(LUMETRACTL_SIM_BIN, args);
    EXPECT_EQ(result.status, 2) << args[0];
    EXPECT_NE(result.err.find("Usage:"), std::string::npos);
  }
}
