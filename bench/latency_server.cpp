// The HTTPS stand-in for the platform behind bench/latency's delay proxies: answers the version
// check, the realm request of `get realm` and the five requests of `create deployment` on
// 127.0.0.1, and prints its port on standard output.
//
//   latency_server CERT_FILE KEY_FILE
#include <httplib.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: latency_server CERT_FILE KEY_FILE\n");
    return 2;
  }
  httplib::SSLServer server(argv[1], argv[2]);
  if (!server.is_valid()) return 1;
  server.set_tcp_nodelay(true);
  auto json = [](const char* body) {
    return [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    };
  };
  const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
  server.Get("/pipeline/lumetra/v1/design/lumetractl/versions/1.1.0/check",
             json(R"({"hasAnalysis": false})"));
  server.Get("/design/realms/realm-a",
             json(R"({"id": "r-1", "name": "Realm A", "description": "Main", "licenseTotal": 3})"));
  server.Get(design + "/check", json(R"({"hasAnalysis": false})"));
  server.Get(design + "/configurations/environment",
             json(R"([{"id": "cfg-s", "name": "small-a"}])"));
  server.Put(design + "/configurations/replicas", json("{}"));
  server.Put(design + "/configurations/actualConsumers/10", json("{}"));
  server.Post("/runtime/realms/realm-a/deployments", json(R"({"id": "dep-7"})"));
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
