#pragma once

#include <string>

#include "app/context.h"
#include "util/error.h"

// Listing, selecting and removing the stored accounts. Every operation reads the account file
// afresh, prints its own messages on ctx.out, and changes the file only through the one account
// file writer, holding the account-file lock across each read-modify-write.
namespace lumetra::accounts {

// The account table of every stored account (only the header line when there is none).
void ListAccounts(Context& ctx);

// The account table of the account with `authId`, or of the active account when it is empty.
void GetAccount(Context& ctx, const std::string& authId);

// Makes the account with `authId` the only active one.
void SetAccount(Context& ctx, const std::string& authId);

// Switches the current realm of the active account(s) to `realm`, one of its available realms.
void SetRealm(Context& ctx, const std::string& realm);

// Refreshes the available realms of the active account(s) from the platform; the current realm
// moves to the first offered one when it is no longer offered.
MaybeError UpdateContext(Context& ctx);

// Removes the account with `authId`; when it was the active one, the first remaining account
// becomes active.
void DeleteAccount(Context& ctx, const std::string& authId);

// `get config`: the active credentials of this run (realm, e-mail, endpoint) through the result
// printer, as one table row or one JSON object.
void PrintActiveCredentials(Context& ctx, bool as_json);

}  // namespace lumetra::accounts
