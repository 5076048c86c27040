#include <gtest/gtest.h>

#include "util/redact.h"

namespace lumetra::util {
namespace {

TEST(RedactPassword, MasksOnlyThePasswordOfTheUserInformation) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"https://ops:hunter2@api.example.com/design/realms",
       "https://ops:xxxxx@api.example.com/design/realms"},
      {"http://ops:p%40ss:word@127.0.0.1:8080", "http://ops:xxxxx@127.0.0.1:8080"},
      // The last "@" of the authority ends the user information; a later one is in the path.
      {"https://ops:a@b@host/x@y?q=u:v@w", "https://ops:xxxxx@host/x@y?q=u:v@w"},
      {"https://ops:@host", "https://ops:xxxxx@host"},
      {"ftp://ops:hunter2@host/", "ftp://ops:xxxxx@host/"},
      {"ops:hunter2@host/design", "ops:xxxxx@host/design"},
      // Nothing to hide.
      {"https://ops@host/x", "https://ops@host/x"},
      {"https://host:8443/x?u=a:b@c", "https://host:8443/x?u=a:b@c"},
      {"https://host/a:b@c", "https://host/a:b@c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactPassword(c.url), c.shown) << c.url;
}

TEST(SecretLiterals, HidesEveryKeptValueWhereverItOccurs) {
  SecretLiterals secrets;
  for (const char* value : {"t0ken", "t0ken-long", "abc", "", "k3y-1", "k3y-1"}) secrets.Add(value);
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"apikey k3y-1, token t0ken", "apikey #, token #"},
      // The longer of two values that start at the same place; the text read from the left.
      {"t0ken-long t0ken-lon", "# #-lon"},
      {"xk3y-1k3y-1y", "x##y"},
      {"k3yk3y-t0ke", "k3yk3y-t0ke"},
      // Values shorter than four characters are not kept.
      {"abc abcd", "abc abcd"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(secrets.Hide(c.text, "#"), c.shown) << c.text;
  EXPECT_EQ(SecretLiterals().Hide("t0ken", "#"), "t0ken");
}

}  // namespace
}  // namespace lumetra::util
