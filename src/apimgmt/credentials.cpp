/*
 * Manages API credentials through the platform's api-management endpoints for the realm of the
 * current credentials. Each function sends one request, passes the result to OrEnd before using
 * the body, and then decodes and prints what it needs. A body that cannot be decoded is reported
 * on ctx.out and the function returns normally. Creating and deleting change data on the platform,
 * while listing and the URL query only read.
 */
#include "apimgmt/credentials.h"

#include <ostream>

#include "app/run_ended.h"
#include "output/aligner.h"
#include "output/json_writer.h"
#include "output/printer.h"
#include "platform/request.h"
#include "util/strings.h"

namespace lumetra::apimgmt {
void CreateApiCredentials(Context& ctx, const std::string& username, const std::string& password) {
  // The ordered type keeps insertion order, so the body is sent with username before password.
  json::OrderedJson body = json::OrderedJson::object();
  body["username"] = username;
  body["password"] = password;
  Result<std::string> answer = platform::Send(
      ctx, {"POST",
            platform::DesignPath(ctx.credentials().realm, {"api-management", "credentials"}),
            {{"environment", "prod"}},
            output::WriteJson(body, output::JsonLayout::kCompact)});
  OrEnd(ctx, answer, 0);
  Result<ApiCredential> credential =
      json::DecodeRecord<ApiCredential>(*answer, ApiCredential::kTypeName);
  // The request has already been accepted when decoding fails, so the credential may exist
  // although its key was not shown.
  if (!credential) {
    ctx.out << "Error unmarshalling json: " << credential.error().message() << "\n";
    return;
  }
  ctx.out << "\n";
  // Platform text: its control characters (tab and line break included) are shown as escapes.
  output::AlignedRows lines(2);
  lines.Add({"Username:", credential->username});
  lines.Add({"CreatedAt:", credential->creation_date});
  lines.Add({"ApiUrl:", credential->apiv1url});
  lines.Add({"Apikey:", credential->apikey});
  ctx.out << lines.Text() << "\nSAVE YOUR API KEY, YOU WON'T BE ABLE TO SEE IT AGAIN!\n";
  // Flushed at once because the key is shown only here and should not wait in a buffer.
  ctx.out.flush();
}

// Returns the page total from the answer, so a caller can page through the list. The result is 0
// when the body cannot be decoded or the page has no entries.
std::int64_t GetApiCredentials(Context& ctx, std::int64_t page, const std::string& search,
                               bool as_json) {
  Result<std::string> body = platform::Send(
      ctx, {"GET",
            platform::DesignPath(ctx.credentials().realm, {"api-management", "credentials"}),
            {{"environment", "prod"}, {"page", std::to_string(page)}, {"search", search}}});
  OrEnd(ctx, body, 1);
  Result<ApiCredentialsContent> listing =
      json::DecodeRecord<ApiCredentialsContent>(*body, ApiCredentialsContent::kTypeName);
  if (!listing) {
    ctx.out << "Error unmarshalling json: " << listing.error().message() << "\n";
    return 0;
  }
  // Tested before the format is chosen, so an empty page prints this sentence even when JSON was
  // asked for.
  if (listing->content.empty()) {
    ctx.out << "No credentials found\n";
    return 0;
  }
  if (as_json) {
    // The body is parsed a second time without a record type, so the JSON output shows the
    // platform's whole answer and not just the fields decoded above.
    Result<json::Json> generic = json::ParseGeneric(*body);
    OrEnd(ctx, generic, "Error unmarshaling json: ", 1);
    (void)output::PrintJson(ctx.out, *generic);
  } else {
    output::Values rows;
    for (const ApiCredentials& credential : listing->content) {
      // The keys must match those in the header list below, which pairs each with its column
      // title.
      rows.push_back({{"Username", credential.username}, {"CreatedAt", credential.creation_date}});
    }
    (void)output::PrintValues(ctx.out, {{{"Username", "USERNAME"}}, {{"CreatedAt", "CREATED-AT"}}},
                              rows, {}, false);
  }
  return listing->total_pages;
}

// The username is the last path segment and names the credential to remove. The answer's body is
// not read: getting past OrEnd is what counts as deleted.
void DeleteCredential(Context& ctx, const std::string& username) {
  Result<std::string> answer = platform::Send(
      ctx,
      {"DELETE",
       platform::DesignPath(ctx.credentials().realm, {"api-management", "credentials", username}),
       {{"environment", "prod"}}});
  OrEnd(ctx, answer, 0);
  ctx.out << "User: " << username << " deleted";
}

void GetApiUrl(Context& ctx, bool as_json) {
  Result<std::string> body =
      platform::Send(ctx, {"GET",
                           platform::DesignPath(ctx.credentials().realm, {"api-management", "url"}),
                           {{"environment", "prod"}}});
  OrEnd(ctx, body, 0);
  Result<ApiUrl> decoded = json::DecodeRecord<ApiUrl>(*body, ApiUrl::kTypeName);
  if (!decoded) {
    ctx.out << "Error unmarshalling json: " << decoded.error().message() << "\n";
    return;
  }
  // One row under the key "ApiUrl", which the header must repeat; as_json is left to the printer,
  // so both formats show the same single value.
  const output::Value row = {{"ApiUrl", decoded->apiv1url}};
  (void)output::PrintValues(ctx.out, {{{"ApiUrl", "API-URL"}}}, row, {}, as_json);
}

}  // namespace lumetra::apimgmt
