#include "config/configuration.h"

#include "json/object_builder.h"

namespace lumetra::config {

json::OrderedJson Configuration::ToJson() const {
  json::ObjectBuilder builder;
  Members(builder, *this);
  json::OrderedJson out = builder.Take();
  // The one member whose written form differs from what is read: an empty one is left out.
  if (auth_id.empty()) out.erase("authId");
  return out;
}

}  // namespace lumetra::config
