/*
 * Turns an encrypted file into a stored login. SetNewConfigFile drives the path: AesDecrypt opens
 * the payload with a key from generateKey, DecodePlaintext fills a PlaintextConfig, the platform
 * is asked for realms, and a Configuration built from both is appended to the list under the lock.
 * Realms are fetched before the lock is taken, so a slow request does not block other commands.
 * Guards declared next to the buffers clear secrets on each return, so a new buffer holding a
 * secret needs its own guard.
 */
#include "accounts/import.h"

#include <ostream>
#include <vector>

#include "accounts/realm_discovery.h"
#include "app/run_ended.h"
#include "config/auth_ids.h"
#include "config/configuration.h"
#include "config/store.h"
#include "crypto/aes_gcm.h"
#include "crypto/base64.h"
#include "crypto/secure_clear.h"
#include "crypto/sha256.h"
#include "util/files.h"

namespace lumetra::accounts {

using config::AccountFileLock;
using config::AuthIdGenerator;
using config::Configuration;
using config::ReadAccountsToUpdate;
using config::WriteAccounts;

namespace {

// Length in bytes of the front part of the payload. A 150-byte payload splits into 96 bytes of
// nonce and 54 for the cipher: 38 of ciphertext and 16 of tag.
constexpr std::size_t kNonceSize = 96;

// Clears every text held in a parsed JSON value (the keys are not secret).
void ClearJsonTexts(json::Json& value) {
  if (value.is_string()) {
    crypto::SecureClear(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    // Iterating by reference matters, as clearing a copy would leave the original text in memory.
    // Objects and arrays are walked to any depth.
    for (json::Json& item : value) ClearJsonTexts(item);
  }
}

void ClearPlaintext(PlaintextConfig& plaintext) {
  crypto::SecureClear(plaintext.jwt);
  crypto::SecureClear(plaintext.apikey);
}

// Clears the tokens and API keys of a list of accounts when it goes out of scope.
class ClearSecretsOnExit {
 public:
  explicit ClearSecretsOnExit(std::vector<Configuration>& accounts) : accounts_(accounts) {}
  ~ClearSecretsOnExit() {
    for (Configuration& account : accounts_) {
      crypto::SecureClear(account.jwt);
      crypto::SecureClear(account.apikey);
    }
  }
  ClearSecretsOnExit(const ClearSecretsOnExit&) = delete;
  ClearSecretsOnExit& operator=(const ClearSecretsOnExit&) = delete;

 private:
  std::vector<Configuration>& accounts_;
};

// The next generated auth ID (see AuthIdGenerator).
std::string NextAuthId(const std::vector<Configuration>& accounts) {
  AuthIdGenerator ids;
  // The generator must see every stored ID before Next is asked for one.
  for (const Configuration& account : accounts) ids.See(account.auth_id);
  return ids.Next();
}

// Decodes the decrypted content, clearing the parsed copy of it.
Result<PlaintextConfig> DecodePlaintext(std::string_view content) {
  Result<json::Json> parsed = json::Parse(content);
  if (!parsed) return parsed.error();
  PlaintextConfig plaintext;
  MaybeError error;
  {
    // The reader works on the parsed value, so its scope ends, with its error saved, before the
    // texts under it are cleared.
    json::RecordReader reader(*parsed, PlaintextConfig::kTypeName);
    PlaintextConfig::Members(reader, plaintext);
    error = reader.error();
  }
  ClearJsonTexts(*parsed);
  // Members may have filled the secrets before a later field failed, so they are cleared on this
  // path too.
  if (error) {
    ClearPlaintext(plaintext);
    return *error;
  }
  return plaintext;
}

// Being noreturn, it lets the caller use the decrypted or decoded value right after the error
// check.
[[noreturn]] void StopImport(Context& ctx, const std::string& message) {
  ctx.err << message << "\n";
  EndRun(2);
}

}  // namespace

Result<std::string> generateKey(std::string_view key) {
  Result<std::string> digest = crypto::Sha256(key);
  if (!digest) return digest.error();
  // SHA-256 gives 32 bytes, of which the first half becomes the key. The full digest is wiped
  // because it contains that key.
  std::string aes_key = digest->substr(0, 16);
  crypto::SecureClear(*digest);
  return aes_key;
}

Result<std::string> AesDecrypt(std::string_view encryptedMessage, std::string_view encryptionKey,
                               std::string_view authentication) {
  std::string payload = crypto::DecodeBase64(encryptedMessage).bytes;
  crypto::ClearOnExit clear_payload(payload);
  std::string key_bytes = crypto::DecodeBase64(encryptionKey).bytes;
  crypto::ClearOnExit clear_key_bytes(key_bytes);

  Result<std::string> key = generateKey(key_bytes);
  if (!key) return key.error();
  crypto::ClearOnExit clear_key(*key);
  // This checks the nonce alone: a payload of exactly 96 bytes passes and hands the cipher an
  // empty remainder to judge.
  if (payload.size() < kNonceSize) return Error("ciphertext too short");
  const std::string_view bytes(payload);
  return crypto::OpenAes128Gcm(*key, bytes.substr(0, kNonceSize), bytes.substr(kNonceSize),
                               authentication);
}

void SetNewConfigFile(Context& ctx, const std::string& fileWithPath, std::string_view secretKey,
                      std::string_view authKey, const std::string& authId) {
  if (util::IsMissing(fileWithPath)) {
    ctx.out << "File " << fileWithPath << " does not exist\n";
    return;
  }
  std::string content;
  // A read or wrapper error is not reported at this point. If it leaves `data` empty, decryption
  // stops the import with "ciphertext too short".
  if (Result<std::string> read = util::ReadWholeFile(fileWithPath))
    content = std::move(read).value();
  crypto::ClearOnExit clear_content(content);
  EncryptedFile file;
  (void)json::DecodeRecordPartial(content, EncryptedFile::kTypeName, file);
  crypto::ClearOnExit clear_data(file.data);

  Result<std::string> decrypted = AesDecrypt(file.data, secretKey, authKey);
  if (!decrypted) StopImport(ctx, decrypted.error().message());
  crypto::ClearOnExit clear_decrypted(*decrypted);
  Result<PlaintextConfig> decoded = DecodePlaintext(*decrypted);
  if (!decoded) {
    StopImport(ctx, "failed to parse plaintext configuration: " + decoded.error().message());
  }
  PlaintextConfig& plaintext = *decoded;

  std::vector<std::string> realms =
      fetchAvailableRealms(ctx, plaintext.endpoint, plaintext.jwt, plaintext.apikey);
  // With no realms from the platform, the one named in the file stands in, so the stored list has
  // at least one entry.
  if (realms.empty()) realms.push_back(plaintext.realm_name);

  Configuration account;
  // The guards are tied to the account's strings before these are filled, so every return below
  // clears them.
  crypto::ClearOnExit clear_jwt(account.jwt);
  crypto::ClearOnExit clear_apikey(account.apikey);
  account.jwt = plaintext.jwt;
  account.apikey = plaintext.apikey;
  account.email = plaintext.email;
  account.timestamp = plaintext.timestamp;
  account.endpoint = plaintext.endpoint;
  account.active = true;
  account.available_realms = std::move(realms);
  account.current_realm = plaintext.realm_name;
  ClearPlaintext(plaintext);

  // Creating the directory first lets the lock cover the whole read-modify-write; with no
  // directory there are no accounts, so no refusal below is skipped by it.
  const MaybeError made = util::MakePrivateDirectories(ctx.config_dir);
  std::vector<Configuration> accounts;
  // Set up while the list is empty; it clears whatever the list holds at the end, including the
  // copy of the new account added by push_back.
  ClearSecretsOnExit clear_accounts(accounts);
  MaybeError written;
  {
    AccountFileLock lock(ctx.config_dir);
    Result<std::vector<Configuration>> stored = ReadAccountsToUpdate(ctx.config_dir);
    if (!stored) {
      ctx.out << "Error writing configuration file: " << stored.error().message() << "\n";
      return;
    }
    accounts = std::move(stored).value();
    // Checked under the lock, since another import may have stored the same token while the realms
    // were fetched.
    for (const Configuration& existing : accounts) {
      if (existing.jwt == account.jwt) {
        ctx.out << "Error: Configuration with this JWT already exists with auth ID '"
                << existing.auth_id << "'\n";
        return;
      }
    }
    // Only the list in memory changes here; if the auth ID is refused below, the stored account
    // stays active.
    for (Configuration& existing : accounts) existing.active = false;
    if (!authId.empty()) {
      for (const Configuration& existing : accounts) {
        if (existing.auth_id == authId) {
          ctx.out << "Error: auth ID '" << authId << "' is already in use\n";
          return;
        }
      }
      account.auth_id = authId;
    } else {
      account.auth_id = NextAuthId(accounts);
    }
    accounts.push_back(account);
    // A directory error takes the place of the write, so it is reported only after the duplicate
    // checks have had their say.
    written = made ? made : WriteAccounts(ctx.config_dir, accounts);
  }
  if (written) {
    ctx.out << "Error writing configuration file: " << written->message() << "\n";
    return;
  }
  const std::string rule(56, '=');
  ctx.out << rule << "\n"
          << "Configuration completed successfully with auth ID '" << account.auth_id << "'\n"
          << rule << "\n\n";
}

}  // namespace lumetra::accounts
