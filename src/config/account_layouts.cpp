/*
 * Tells the layout of an account file from the member names in its records, so that the migration
 * can pick the matching conversion.
 */
#include "config/account_layouts.h"

#include <array>

namespace lumetra::config {

AccountFileLayout RecogniseLayout(std::string_view content) {
  static constexpr std::array<const char*, 5> kLaterKeys = {"active", "authId", "accountId",
                                                            "availableRealms", "currentRealm"};
  Result<json::Json> parsed = json::Parse(content);
  // An empty list must stop here: the loop would not run and all_old would still be true, giving
  // kOld.
  if (!parsed || !parsed->is_array() || parsed->empty()) return AccountFileLayout::kUnknown;
  bool all_old = true;
  for (const json::Json& record : *parsed) {
    if (!record.is_object()) return AccountFileLayout::kUnknown;
    // Keys match as when decoding: exactly first, otherwise ignoring letter case.
    json::RecordReader reader(record, "Configuration");
    for (const char* key : kLaterKeys) {
      // One later member decides for the whole file, even after records that looked old.
      if (reader.Find(key) != nullptr) return AccountFileLayout::kLater;
    }
    if (reader.Find("realmName") == nullptr && reader.Find("current") == nullptr) {
      // No return yet, because a following record may still carry a later member and make the
      // answer kLater.
      all_old = false;
    }
  }
  return all_old ? AccountFileLayout::kOld : AccountFileLayout::kUnknown;
}

}  // namespace lumetra::config
