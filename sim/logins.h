#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The simulated platform's logins. A login's token and API key are signed with the simulator's
// own key, so an account file issued once keeps working with any later run of the simulator.
namespace lumetra::sim {

struct Login {
  std::string email;
  std::vector<std::string> realms;  // the realms the login may use
  std::string jwt;                  // the Authorization header, sent unchanged
  std::string apikey;               // the apikey header
};

Login IssueLogin(const std::string& email, const std::vector<std::string>& realms,
                 std::int64_t issued_at);

// The login whose token and API key these are, or nothing when either is missing, forged or
// does not belong to the other.
std::optional<Login> VerifyLogin(const std::string& jwt, const std::string& apikey);

// The key the client's version check must send (LUMETRACTL_VERSION_CHECK_KEY): 32 letters and
// digits.
inline constexpr const char* kVersionCheckKey = "SimVersionCheckKey0000000000Lmtr";

}  // namespace lumetra::sim
