/*
 * Gives the platform's answers about API credentials a typed form and declares the operations that
 * create, list and delete them and show the API URL. Each struct names its JSON keys once, in a
 * static Members template that hands a visitor each key with the field it belongs to. The
 * operations take the run's Context, from which they get account, transport and output streams.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/context.h"
#include "json/decode.h"

namespace lumetra::apimgmt {

// The platform's answer to a creation; the API key is shown once and never kept.
struct ApiCredential {
  static constexpr const char* kTypeName = "ApiCredential";
  std::string username;
  std::string apikey;
  std::string creation_date;
  std::string apiv1url;
  std::string realm;
  // Self is deduced, so the same list serves a const object that is read and a mutable one that is
  // filled.
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("username", self.username)
        .Field("apikey", self.apikey)
        .Field("creationDate", self.creation_date)
        .Field("apiv1url", self.apiv1url)
        .Field("realm", self.realm);
  }
};

// One entry of ApiCredentialsContent::content, which reaches it through the visitor's List.
struct ApiCredentials {
  std::string username;
  std::string creation_date;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("username", self.username).Field("creationDate", self.creation_date);
  }
};

struct ApiCredentialsContent {
  static constexpr const char* kTypeName = "ApiCredentialsContent";
  std::vector<ApiCredentials> content;
  // Stays 0 until a visitor writes it.
  std::int64_t total_pages = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.List("content", self.content).Field("totalPages", self.total_pages);
  }
};

struct ApiUrl {
  static constexpr const char* kTypeName = "ApiUrl";
  std::string apiv1url;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("apiv1url", self.apiv1url);
  }
};

void CreateApiCredentials(Context& ctx, const std::string& username, const std::string& password);
// Prints one page; returns the number of pages (0 when nothing was shown).
std::int64_t GetApiCredentials(Context& ctx, std::int64_t page, const std::string& search,
                               bool as_json);
// Returns nothing, so a caller can learn of a failure only through ctx or an exception.
void DeleteCredential(Context& ctx, const std::string& username);
void GetApiUrl(Context& ctx, bool as_json);

}  // namespace lumetra::apimgmt
