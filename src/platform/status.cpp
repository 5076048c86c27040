/*
 * Turns the outcome of a platform request into either the answer's body or an error worded for the
 * user. A status that arrived goes through MapStatus, which looks for a text in the JSON body and
 * falls back to a fixed sentence; a request that got no answer goes through MapTransportFailure,
 * which looks only at the error's kind.
 */
#include "platform/status.h"

#include "json/decode.h"
#include "util/strings.h"

// The platform's own texts (an error's "title" or "message") reach the terminal in messages: their
// control characters are shown as escapes (util::EscapeControls), never sent raw.
namespace lumetra::platform {
namespace {

// The platform's error body; other members are ignored.
struct Body {
  static constexpr const char* kTypeName = "Body";
  std::string message;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("message", self.message);
  }
};

Error ClientErrorMessage(const std::string& body) {
  Result<json::Json> parsed = json::Parse(body);
  if (!parsed) return Error("Error parsing JSON response: " + parsed.error().message());
  // A JSON null is let through here and ends in the generic client error below; an array, string
  // or number is reported as a decoding error.
  if (!parsed->is_object() && !parsed->is_null()) {
    return Error("Error parsing JSON response: cannot unmarshal " +
                 std::string(json::KindName(*parsed)) + " into an object");
  }
  if (parsed->is_object()) {
    auto title = parsed->find("title");
    // The type is tested before get<std::string>(), which throws on a title that is not a string.
    // An empty title counts as absent.
    if (title != parsed->end() && title->is_string() && !title->get<std::string>().empty()) {
      return Error(util::EscapeControls(title->get<std::string>()));
    }
  }
  return Error(
      "The request not processed the request due to something that is perceived to be a client "
      "error.");
}

}  // namespace

const Error& DeployingToControllerErr() {
  // Built on first use and kept until the program ends, so the returned reference stays valid for
  // callers.
  static const Error error("Error deploying to controller", ErrorKind::kDeployingToController);
  return error;
}

Result<std::string> MapStatus(long status, std::string body) {
  switch (status) {
    case 200:
    case 201:
    case 204:
      return body;
    case 400:
      return ClientErrorMessage(body);
    case 401:
      return Error(
          "Your credentials appear to be invalid, you are not authorized to run, please check "
          "your secret file.");
    default:
      break;
  }
  // An empty message stands for "none found": a 500 with {"message":"x"} gives "x", one with {}
  // gives the generic sentence.
  Body answer;
  (void)json::DecodeRecordPartial(body, Body::kTypeName, answer);  // a parse failure is ignored
  if (answer.message.empty()) {
    return Error(
        "Ops! Looks like something went wrong, please check parameters and connection stats");
  }
  // Compared before escaping and answered with the shared error, because a new Error made from the
  // same text would lack the kind that callers test for.
  if (answer.message == DeployingToControllerErr().message()) return DeployingToControllerErr();
  return Error(util::EscapeControls(answer.message));
}

Error MapTransportFailure(const Error& failure) {
  switch (failure.kind()) {
    case ErrorKind::kConnectionRefused:
      return Error("Error connecting to server with message: Connection refused.",
                   ErrorKind::kConnectionRefused);
    case ErrorKind::kTimeout:
      return Error("The server is taking to long to respond, please try again in sometime.",
                   ErrorKind::kTimeout);
    case ErrorKind::kNameLookup:
      return Error(
          "You have an unstable network at the moment, please try again when network "
          "stabilizes.",
          ErrorKind::kNameLookup);
    default:
      return failure;
  }
}

}  // namespace lumetra::platform
