// The simulator's checks of requests: credentials, routes, query pairs, headers and bodies. Bad
// requests get a 4xx answer and the server goes on serving.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "sim/dispatch.h"
#include "sim/logins.h"
#include "sim/routes.h"
#include "sim/seed.h"
#include "util/version.h"

namespace lumetra::sim {
namespace {

// The fixture puts a real httplib server on a loopback port in front of a Dispatcher, so a test's
// request passes through real sockets, the server's own limits and parser, and then Handle. Each
// test builds its own state, login and server, so the violation count starts afresh.
class SimRequests : public ::testing::Test {
 protected:
  // The clock is frozen at the instant the realms were seeded with, so no deployment moves on
  // while a test runs. The Dispatcher is made in the body because its log callback uses log_mutex_
  // and log_, which are declared after it and exist only by then.
  SimRequests()
      : state_(SeedRealms(4, 1'700'000'000'000), 100, [] { return 1'700'000'000'000; }),
        login_(IssueLogin(kDemoEmail, {"acme"}, 1)) {
    dispatcher_ = std::make_unique<Dispatcher>(
        state_, AllRoutes({}),
        Dispatcher::Options{"http://127.0.0.1",
                            [this](const std::string& line) {
                              // Handlers run on the server's worker threads, so two requests may
                              // log at the same time.
                              std::lock_guard<std::mutex> lock(log_mutex_);
                              log_ += line + "\n";
                            },
                            nullptr});
    // The limit is 1 MiB; the 2 MiB body in the body test goes over it and must get 413.
    server_.set_payload_max_length(1 << 20);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      dispatcher_->Handle(req, res);
    };
    // The class [\s\S] also matches line breaks, which a dot would not. Every GET and POST path
    // therefore reaches the dispatcher, and an unknown route is refused there instead of by
    // httplib.
    server_.Get("[\\s\\S]*", handle);
    server_.Post("[\\s\\S]*", handle);
    // The system picks a free port, known before the thread starts. The constructor then waits
    // until the server runs, since a test sends its first request right after it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopping makes listen_after_bind return, so the join can end. Both must happen before the
  // members go: handlers use dispatcher_, and destroying a thread that is still joinable ends the
  // program.
  ~SimRequests() override {
    server_.stop();
    thread_.join();
  }

  // The key and the token come from the same login. Tests copy these headers and break one entry,
  // so a refusal can be traced to that entry.
  httplib::Headers Headers() const {
    return {{"apikey", login_.apikey},
            {"Authorization", login_.jwt},
            {"Content-Type", "application/json"},
            {"User-Agent", "lumetra-ctl"}};
  }
  // The value is already escaped (%40 is the @), so targets can be joined as plain text.
  static std::string Email() { return "lumetra-ctl-email=ada.lovelace%40acme.example"; }

  // Each call makes its own client and connection. The result is false when no answer came, so
  // look at it before reading the status.
  httplib::Result Get(const std::string& target, httplib::Headers headers) {
    httplib::Client client("127.0.0.1", port_);
    return client.Get(target, headers);
  }
  httplib::Result Post(const std::string& target, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers = Headers();
    headers.erase("Content-Type");  // the client sets it from the body's type
    return client.Post(target, headers, body, "application/json");
  }
  // Sends raw bytes and returns the status line of the answer ("" when there is none).
  std::string Raw(const std::string& bytes) {
    // A plain socket is used because the tests need requests that an HTTP client would not put on
    // the wire.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
    (void)!write(fd, bytes.data(), bytes.size());
    // Without a limit, read would block for as long as the server waits for the rest of an
    // unfinished request. After two seconds read gives -1 and the answer becomes "".
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    std::string answer = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    // Keeps the text before the first carriage return, such as "HTTP/1.1 400 Bad Request". An
    // empty answer stays empty, as substr then takes the whole of it.
    return answer.substr(0, answer.find('\r'));
  }
  int Violations() const { return dispatcher_->violations(); }

  // Declared before dispatcher_, which is built from it, and so destroyed after it.
  State state_;
  Login login_;
  std::unique_ptr<Dispatcher> dispatcher_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex log_mutex_;
  std::string log_;
};

// Each case changes one thing in a good request. Bad credentials give 401 and names that cannot be
// found give 404, yet none is a violation: the count is still 0 after all the cases.
TEST_F(SimRequests, CredentialsEmailAndRealmAreChecked) {
  struct Case {
    const char* name;
    std::string target;
    httplib::Headers headers;
    int status;
    std::string message;
  };
  httplib::Headers no_key = Headers();
  no_key.erase("apikey");
  httplib::Headers wrong_token = Headers();
  // Headers is a multimap without operator[], so the value is replaced through find.
  wrong_token.find("Authorization")->second = login_.jwt + "x";
  httplib::Headers other_key = Headers();
  // This key was issued properly, but with another login, so it does not belong to the token sent
  // beside it.
  other_key.find("apikey")->second = IssueLogin(kDemoEmail, {"acme"}, 2).apikey;
  const std::string realm = "/design/realms/acme?";
  // The login covers only acme. Asking for acme-labs is answered in the same words as asking for a
  // realm that does not exist.
  const Case cases[] = {
      {"good", realm + Email(), Headers(), 200, ""},
      {"no apikey", realm + Email(), no_key, 401, "Unauthorized"},
      {"forged token", realm + Email(), wrong_token, 401, "Unauthorized"},
      {"key of another login", realm + Email(), other_key, 401, "Unauthorized"},
      {"other e-mail", realm + "lumetra-ctl-email=eve%40acme.example", Headers(), 404,
       "User eve@acme.example not found"},
      {"unknown realm", "/design/realms/nope?" + Email(), Headers(), 404, "Realm nope not found"},
      {"realm of no access", "/design/realms/acme-labs?" + Email(), Headers(), 404,
       "Realm acme-labs not found"},
      {"unknown ID", "/design/realms/acme/pipelines/no-such?" + Email(), Headers(), 404,
       "Pipeline no-such not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result result = Get(c.target, c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    const Json body = Json::parse(result->body);
    // An empty message means the wording is not compared; the body has still been parsed as JSON
    // above.
    if (!c.message.empty()) {
      EXPECT_EQ(body["message"], c.message);
    }
  }
  EXPECT_EQ(Violations(), 0);
}

TEST_F(SimRequests, RequestsTheClientNeverSendsAreViolations) {
  struct Case {
    const char* name;
    std::string target;
    int status;
  };
  const std::string search = "/design/realms/acme/users/search?";
  // The full set of pairs for a search. The cases add to it or leave one out; filter is present
  // with an empty value, and leaving the pair out altogether is refused with 400.
  const std::string good = "active=true&beta=true&filter=&" + Email() + "&page=0&size=5";
  const Case cases[] = {
      {"unknown route", "/design/realms/acme/nothing?" + Email(), 404},
      {"unexpected pair", search + good + "&debug=1", 400},
      {"repeated pair", search + good + "&page=1", 400},
      {"missing pair", search + "active=true&beta=true&" + Email() + "&page=0&size=5", 400},
      {"no e-mail pair", search + "active=true&beta=true&filter=&page=0&size=5", 400},
      {"malformed escape", search + good + "&filter=%zz", 400},
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result result = Get(c.target, Headers());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_TRUE(Json::parse(result->body).contains("message"));
    // Comparing inside the loop shows that each request adds exactly one violation, not merely
    // that the total is right at the end.
    EXPECT_EQ(Violations(), ++expected);
  }
  // The logged path has no query string, and the offending pair is named at the end.
  EXPECT_NE(log_.find("contract violation: GET /design/realms/acme/users/search: unexpected "
                      "query pair debug"),
            std::string::npos)
      << log_;
  // The well-formed search itself is served, and page values are checked.
  EXPECT_EQ(Get(search + good, Headers())->status, 200);
  EXPECT_EQ(Get(search + "active=true&beta=true&filter=&" + Email() + "&page=x&size=5", Headers())
                ->status,
            400);
}

// All cases share one server and one state, so their order matters. "good" creates project x and
// "same again" then conflicts with it. The refused bodies before them also name x; had one of them
// been stored, "good" would get 409 instead of 201.
TEST_F(SimRequests, BadBodiesGet4xxAndTheServerKeepsServing) {
  const std::string projects = "/design/realms/acme/projects?" + Email();
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  // The nested case opens 100,000 arrays and closes none, which could exhaust the stack of a
  // parser that recurses for each level. It must be answered with 400 like the other malformed
  // bodies.
  const Case cases[] = {
      {"broken JSON", R"({"name": "x", )", 400},
      {"not an object", R"(["name"])", 400},
      {"wrong type", R"({"name": "x", "description": "", "allowAllUsers": "yes", "owner": ""})",
       400},
      {"missing member", R"({"name": "x", "allowAllUsers": true, "owner": ""})", 400},
      {"empty name", R"({"name": "", "description": "", "allowAllUsers": true, "owner": ""})", 400},
      {"huge body", std::string(2 << 20, ' '), 413},
      {"deeply nested", R"({"name": "x", "description": )" + std::string(100'000, '[') + "}", 400},
      {"good", R"({"name": "x", "description": "d", "allowAllUsers": true, "owner": "o"})", 201},
      {"same again", R"({"name": "x", "description": "d", "allowAllUsers": true, "owner": "o"})",
       409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result result = Post(projects, c.body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // Only the 400 answers are examined further. value() falls back to "", so a missing title
    // fails just as an empty one does.
    if (c.status == 400) {
      const Json body = Json::parse(result->body);
      EXPECT_FALSE(body.value("title", "").empty()) << result->body;
    }
  }
  // A GET with a body, a header holding a control character, and bytes that are not HTTP.
  httplib::Client client("127.0.0.1", port_);
  // The same request without a body gets 200, so the 400 answers below come from what was added to
  // it and not from its target.
  EXPECT_EQ(client.Get("/design/realms/acme?" + Email(), Headers())->status, 200);
  // These are the pairs of Headers() spelled out as header lines, since Raw sends its bytes as
  // they are.
  const std::string headers = "apikey: " + login_.apikey + "\r\nAuthorization: " + login_.jwt +
                              "\r\nContent-Type: application/json\r\nUser-Agent: lumetra-ctl\r\n";
  EXPECT_EQ(Raw("GET /design/realms/acme?" + Email() + " HTTP/1.1\r\nHost: x\r\n" + headers +
                "Content-Length: 2\r\n\r\n{}"),
            "HTTP/1.1 400 Bad Request");
  // The literal is split after \x01 because a hex escape takes in all the hex digits that follow:
  // "\x01b" would be the single character 0x1b.
  EXPECT_EQ(Raw("GET /design/realms/acme?" + Email() + " HTTP/1.1\r\nHost: x\r\n" + headers +
                "X-Note: a\x01"
                "b\r\n\r\n"),
            "HTTP/1.1 400 Bad Request");
  // The answers to these two are not looked at. What counts is that the ordinary request after
  // them still gets 200.
  Raw("\x16\x03\x01 not http at all\r\n\r\n");
  Raw("GET /design/realms/acme HTTP/1.1\r\nHost: x\r\n");  // never finished
  EXPECT_EQ(Get("/design/realms/acme?" + Email(), Headers())->status, 200);
  // Only a lower bound is checked, so the test does not fix which of the bad requests count as
  // violations.
  EXPECT_GE(Violations(), 2);
}

// This route takes a key of its own, without a token. The e-mail pair that the search above cannot
// do without is refused here with 400.
TEST_F(SimRequests, TheVersionCheckWantsItsKey) {
  const std::string path = std::string("/pipeline/lumetra/v1/design/lumetractl/versions/") +
                           lumetra::kProgramVersion + "/check";
  httplib::Result good = Get(path, {{"apikey", kVersionCheckKey}});
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  EXPECT_EQ(Json::parse(good->body)["hasAnalysis"], false);
  EXPECT_EQ(Get(path, {{"apikey", "wrong"}})->status, 401);
  EXPECT_EQ(Get(path + "?" + Email(), {{"apikey", kVersionCheckKey}})->status, 400)
      << "the version check carries no e-mail pair";
}

// Verifying needs only the token and the key, and gives back the e-mail and the realms in the
// order they were issued.
TEST(SimLogins, IssuedLoginsVerifyAndForgeriesDoNot) {
  const Login login = IssueLogin("a@b.example", {"acme", "acme-labs"}, 42);
  std::optional<Login> verified = VerifyLogin(login.jwt, login.apikey);
  ASSERT_TRUE(verified);
  EXPECT_EQ(verified->email, "a@b.example");
  EXPECT_EQ(verified->realms, (std::vector<std::string>{"acme", "acme-labs"}));
  std::string tampered = login.jwt;
  // Puts '1' in place of '0' and '0' in place of anything else, so the token differs whatever it
  // held there.
  tampered[6] = tampered[6] == '0' ? '1' : '0';
  EXPECT_FALSE(VerifyLogin(tampered, login.apikey));
  EXPECT_FALSE(VerifyLogin(login.jwt, ""));
  EXPECT_FALSE(VerifyLogin("", ""));
  EXPECT_FALSE(VerifyLogin("sim.", login.apikey));
}

}  // namespace
}  // namespace lumetra::sim
