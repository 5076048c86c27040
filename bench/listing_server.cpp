// A stand-in for the platform for bench/listing: serves every DIR/*.json file at the request
// path spelled by its name ("a_b_c.json" answers "/a/b/c", whatever the query), answers the
// version check, and prints its port on standard output. The answers are read once, at start.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: listing_server DIR\n");
    return 2;
  }
  auto answers = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() != ".json") continue;
    std::string path = "/" + entry.path().stem().string();
    for (char& c : path) {
      if (c == '_') c = '/';
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    (*answers)[path] = text.str();
  }

  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get("/pipeline/lumetra/v1/design/lumetractl/versions/1.1.0/check",
             [](const httplib::Request&, httplib::Response& res) {
               res.set_content(R"({"hasAnalysis": false})", "application/json");
             });
  server.Get(".*", [answers](const httplib::Request& req, httplib::Response& res) {
    auto found = answers->find(req.path);
    if (found == answers->end()) {
      res.status = 404;
      res.set_content(R"({"message": "no such answer"})", "application/json");
      return;
    }
    const std::string& body = found->second;
    // Sent from the loaded text without a copy per request; the length is announced.
    res.set_content_provider(
        body.size(), "application/json",
        [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          sink.write(body.data() + offset, length);
          return true;
        });
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
