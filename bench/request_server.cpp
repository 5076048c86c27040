// A minimal stand-in for the platform for bench/request: answers the version check and the
// realm request on 127.0.0.1 and prints its port on standard output.
#include <httplib.h>

#include <cstdio>

int main() {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get("/pipeline/lumetra/v1/design/lumetractl/versions/1.1.0/check",
             [](const httplib::Request&, httplib::Response& res) {
               res.set_content(R"({"hasAnalysis": false})", "application/json");
             });
  server.Get("/design/realms/realm-a", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        R"({"id": "r-1", "name": "Realm A", "description": "Main", "companyName": "ACME",)"
        R"( "licenseTotal": 3})",
        "application/json");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
