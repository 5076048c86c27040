// The platform's answers and transport failures as the user reads them.
#include <gtest/gtest.h>

#include "platform/status.h"

namespace lumetra::platform {
namespace {

constexpr const char* kClientError =
    "The request not processed the request due to something that is perceived to be a client "
    "error.";
constexpr const char* kCredentials =
    "Your credentials appear to be invalid, you are not authorized to run, please check your "
    "secret file.";
constexpr const char* kOps =
    "Ops! Looks like something went wrong, please check parameters and connection stats";

TEST(MapStatusTest, SuccessStatusesReturnTheBodyUnchanged) {
  for (long status : {200L, 201L, 204L}) {
    Result<std::string> body = MapStatus(status, " {\"a\": 1}\n");
    ASSERT_TRUE(body) << status;
    EXPECT_EQ(*body, " {\"a\": 1}\n");
  }
  Result<std::string> empty = MapStatus(204, "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");
}

struct FailureCase {
  long status;
  const char* body;
  const char* message;
};

const FailureCase kFailures[] = {
    {400, R"({"title": "Bad pipeline name"})", "Bad pipeline name"},
    {400, R"({"title": ""})", kClientError},
    {400, R"({"title": 5, "message": "m"})", kClientError},
    {400, R"({"Title": "case matters here"})", kClientError},
    {400, "null", kClientError},
    {401, R"({"message": "expired"})", kCredentials},
    {401, "", kCredentials},
    {202, "{}", kOps},
    {202, "", kOps},
    {403, R"({"message": "Forbidden realm"})", "Forbidden realm"},
    {404, R"({"Message": "any case of the key"})", "any case of the key"},
    {500, "<html>oops</html>", kOps},
    {500, R"({"message": 12})", kOps},
    {503, R"({"message": ""})", kOps},
    {302, R"({"message": "moved"})", "moved"},
};

TEST(MapStatusTest, FailureMessages) {
  for (const FailureCase& c : kFailures) {
    Result<std::string> mapped = MapStatus(c.status, c.body);
    ASSERT_FALSE(mapped) << c.status << " " << c.body;
    EXPECT_EQ(mapped.error().message(), c.message) << c.status << " " << c.body;
    EXPECT_EQ(mapped.error().kind(), ErrorKind::kPlain);
  }
}

// The platform's texts reach the terminal in messages: their control characters show as escapes.
TEST(MapStatusTest, ControlCharactersInThePlatformsTextsShowAsEscapes) {
  const FailureCase cases[] = {
      {400, R"({"title": "bad\u001b]52;c;ZXZpbA==\u0007 name"})", "bad\\x1b]52;c;ZXZpbA==\\a name"},
      {403, R"({"message": "denied\rRealm deleted\u001b[2J"})", "denied\\rRealm deleted\\x1b[2J"},
      {500, R"({"message": "line\nbreak\u009b"})", "line\\nbreak\\u009b"},
  };
  for (const FailureCase& c : cases) {
    Result<std::string> mapped = MapStatus(c.status, c.body);
    ASSERT_FALSE(mapped) << c.body;
    EXPECT_EQ(mapped.error().message(), c.message) << c.body;
  }
}

TEST(MapStatusTest, ClientErrorWithUnparseableBodyNamesTheParserFault) {
  for (const char* body : {"<html>bad</html>", "", "[1, 2]"}) {
    Result<std::string> mapped = MapStatus(400, body);
    ASSERT_FALSE(mapped);
    const std::string& message = mapped.error().message();
    EXPECT_EQ(message.rfind("Error parsing JSON response: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Error parsing JSON response: ").size()) << message;
  }
}

TEST(MapStatusTest, DeployingToControllerIsRecognisableThroughWrapping) {
  Result<std::string> mapped = MapStatus(500, R"({"message": "Error deploying to controller"})");
  ASSERT_FALSE(mapped);
  EXPECT_EQ(mapped.error().message(), "Error deploying to controller");
  EXPECT_EQ(mapped.error().kind(), ErrorKind::kDeployingToController);
  Error wrapped = Error::Wrap("request failed: ", mapped.error());
  EXPECT_EQ(wrapped.message(), "request failed: Error deploying to controller");
  EXPECT_TRUE(wrapped.Is(ErrorKind::kDeployingToController));

  Result<std::string> other = MapStatus(500, R"({"message": "Error deploying to controller!"})");
  ASSERT_FALSE(other);
  EXPECT_FALSE(other.error().Is(ErrorKind::kDeployingToController));
}

TEST(MapTransportFailureTest, ThreeClassesAndTheRest) {
  struct Case {
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {ErrorKind::kConnectionRefused,
       "Error connecting to server with message: Connection refused."},
      {ErrorKind::kTimeout,
       "The server is taking to long to respond, please try again in sometime."},
      {ErrorKind::kNameLookup,
       "You have an unstable network at the moment, please try again when network stabilizes."},
  };
  for (const Case& c : cases) {
    Error mapped = MapTransportFailure(Error("GET \"http://h\": whatever", c.kind));
    EXPECT_EQ(mapped.message(), c.message);
  }
  Error plain = MapTransportFailure(Error("GET \"https://h/p\": SSL certificate problem"));
  EXPECT_EQ(plain.message(), "GET \"https://h/p\": SSL certificate problem");
}

}  // namespace
}  // namespace lumetra::platform
