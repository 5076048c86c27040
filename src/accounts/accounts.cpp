/*
 * Works on the stored account list as a whole: each command that uses it reads the list into a
 * vector, finds an account by auth ID or by its active flag, and prints it or changes it in
 * memory. A change reaches the file only through WriteAccounts at the end, so a refusal before
 * that leaves the file as it was. Changing commands take the lock before the read they write back,
 * or an update made in between would be lost. PrintActiveCredentials differs: it shows the
 * credentials held by the context and does not read the list.
 */
#include "accounts/accounts.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "accounts/realm_discovery.h"
#include "config/configuration.h"
#include "config/store.h"
#include "output/aligner.h"
#include "output/printer.h"
#include "util/strings.h"

namespace lumetra::accounts {

using config::AccountFileLock;
using config::Configuration;
using config::ReadAccounts;
using config::WriteAccounts;

namespace {

constexpr std::size_t kAccountTablePadding = 6;

// A missing list and an empty one both give an empty cell; realms dev and prod give "dev,prod".
std::string RealmList(const Configuration& account) {
  return account.available_realms ? util::Join(*account.available_realms, ",") : "";
}

// Realm names come from the platform, e-mail and endpoint from the file it issued: every cell is
// shown with its control characters as escapes (util::EscapeControls), as the printer does.
void PrintAccountTable(Context& ctx, const std::vector<const Configuration*>& accounts) {
  output::AlignedRows table(kAccountTablePadding);
  table.Add({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"});
  for (const Configuration* account : accounts) {
    table.Add({account->auth_id, account->current_realm, RealmList(*account), account->email,
               account->endpoint, account->active ? "true" : "false"});
  }
  ctx.out << table.Text();
}

// The result points into `accounts`, so it holds only while that vector lives and is not resized.
// It is null when no account is marked active.
const Configuration* FirstActive(const std::vector<Configuration>& accounts) {
  auto found = std::find_if(accounts.begin(), accounts.end(),
                            [](const Configuration& account) { return account.active; });
  return found == accounts.end() ? nullptr : &*found;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The realms written as %v of a list: "[dev prod]", control characters shown as escapes.
std::string BracketedList(const std::optional<std::vector<std::string>>& names) {
  return "[" + util::EscapeControls(names ? util::Join(*names, " ") : std::string()) + "]";
}

}  // namespace

void ListAccounts(Context& ctx) {
  const std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  std::vector<const Configuration*> rows;
  // The loop variable must be a reference: the rows keep addresses, and the address of a copy
  // would dangle after each turn.
  for (const Configuration& account : accounts) rows.push_back(&account);
  PrintAccountTable(ctx, rows);
}

void GetAccount(Context& ctx, const std::string& authId) {
  const std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  const Configuration* chosen = nullptr;
  // An auth ID that matches nothing is reported and does not fall back to the active account; only
  // an empty one selects that.
  if (!authId.empty()) {
    auto found = std::find_if(accounts.begin(), accounts.end(),
                              [&](const Configuration& a) { return a.auth_id == authId; });
    if (found == accounts.end()) {
      ctx.out << "No configuration found with auth ID '" << util::EscapeControls(authId) << "'\n";
      return;
    }
    chosen = &*found;
  } else {
    chosen = FirstActive(accounts);
    if (chosen == nullptr) {
      ctx.out << "No active configuration found\n";
      return;
    }
  }
  PrintAccountTable(ctx, {chosen});
}

void SetAccount(Context& ctx, const std::string& authId) {
  // Held until the function returns, so the list written below is based on what the file holds
  // under this lock.
  AccountFileLock lock(ctx.config_dir);
  std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  if (accounts.empty()) {
    ctx.out << "No configurations found\n";
    return;
  }
  bool matched = false;
  std::string realm;
  // The flags are cleared before it is known whether the ID exists. That is harmless to the file,
  // because the unmatched case returns without writing.
  for (Configuration& account : accounts) {
    account.active = false;
    if (account.auth_id == authId) {
      account.active = true;
      realm = account.current_realm;
      matched = true;
    }
  }
  if (!matched) {
    ctx.out << "No configuration found with auth ID '" << util::EscapeControls(authId) << "'\n";
    return;
  }
  if (MaybeError error = WriteAccounts(ctx.config_dir, accounts)) {
    ctx.out << "Error writing configuration file: " << error->message() << "\n";
    return;
  }
  ctx.out << "Active configuration set to auth '" << util::EscapeControls(authId) << "' (realm: '"
          << util::EscapeControls(realm) << "')\n";
}

void SetRealm(Context& ctx, const std::string& realm) {
  AccountFileLock lock(ctx.config_dir);
  std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  const Configuration* active = FirstActive(accounts);
  if (active == nullptr) {
    ctx.out << "No active configuration found\n";
    return;
  }
  // An account with no stored realm list refuses every realm, and the message then shows "[]".
  if (!active->available_realms || !Contains(*active->available_realms, realm)) {
    ctx.out << "Realm '" << util::EscapeControls(realm)
            << "' is not available for the current account. "
            << "Available realms: " << BracketedList(active->available_realms) << "\n";
    return;
  }
  // Every account marked active is switched, while the check above reads the list of the first
  // one.
  for (Configuration& account : accounts) {
    if (account.active) account.current_realm = realm;
  }
  if (MaybeError error = WriteAccounts(ctx.config_dir, accounts)) {
    ctx.out << "Error writing configuration file: " << error->message() << "\n";
    return;
  }
  ctx.out << "Active configuration switched to realm '" << util::EscapeControls(realm) << "'\n";
}

MaybeError UpdateContext(Context& ctx) {
  // A copy, because `active` points into a vector that ends with the block below, and the values
  // are needed for the request and for the comparison after it.
  Configuration used;
  {
    const std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
    const Configuration* active = FirstActive(accounts);
    if (active == nullptr) return Error("no active configuration found");
    used = *active;
  }
  // The request has no time limit, so the lock is not held while it runs; the file is read
  // again afterwards and the answer applies only if the same account is still the active one.
  const std::vector<std::string> realms =
      fetchAvailableRealms(ctx, used.endpoint, used.jwt, used.apikey);
  // An empty answer stops here, so a failed request does not wipe the stored list, and
  // realms.front() below has an element to return.
  if (realms.empty()) return Error("failed to fetch available realms");

  AccountFileLock lock(ctx.config_dir);
  std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  const Configuration* active = FirstActive(accounts);
  // The token is compared as well as the ID: the same auth ID may by now hold another login, to
  // which the fetched realms would not belong.
  if (active == nullptr || active->auth_id != used.auth_id || active->jwt != used.jwt) {
    return Error("the active configuration changed while its realms were fetched");
  }
  for (Configuration& account : accounts) {
    if (!account.active) continue;
    account.available_realms = realms;
    // With current realm "dev" and an answer of "prod", "test", the account moves to "prod"; with
    // "test", "dev" it stays on "dev".
    if (!Contains(realms, account.current_realm)) account.current_realm = realms.front();
  }
  return WriteAccounts(ctx.config_dir, accounts);
}

void DeleteAccount(Context& ctx, const std::string& authId) {
  AccountFileLock lock(ctx.config_dir);
  std::vector<Configuration> accounts = ReadAccounts(ctx.config_dir);
  auto found = std::find_if(accounts.begin(), accounts.end(),
                            [&](const Configuration& a) { return a.auth_id == authId; });
  if (found == accounts.end()) {
    ctx.out << "Auth ID '" << util::EscapeControls(authId) << "' not found in configuration\n";
    return;
  }
  // Read before the erase, which invalidates `found`.
  const bool was_active = found->active;
  accounts.erase(found);
  // Deleting active A from A, B, C makes B active; deleting inactive B leaves A active. Removing
  // the last account writes an empty list.
  if (was_active && !accounts.empty()) accounts.front().active = true;
  if (MaybeError error = WriteAccounts(ctx.config_dir, accounts)) {
    ctx.out << "Error writing configuration file: " << error->message() << "\n";
    return;
  }
  ctx.out << "Configuration with auth ID '" << util::EscapeControls(authId) << "' deleted\n";
}

void PrintActiveCredentials(Context& ctx, bool as_json) {
  // The first name of each pair is the key looked up in the row, the second the column title, so
  // the keys here and in `row` must stay equal.
  const output::Headers headers = {
      {{"realm", "REALM"}}, {{"email", "EMAIL"}}, {{"endpoint", "ENDPOINT"}}};
  const output::Value row = {{"realm", ctx.credentials().realm},
                             {"email", ctx.credentials().user_email},
                             {"endpoint", ctx.credentials().url}};
  // The printer's error is not shown.
  (void)output::PrintValues(ctx.out, headers, row, {}, as_json);
}

}  // namespace lumetra::accounts
