#include "pipelines/records.h"

namespace lumetra::pipelines {
namespace {

// A spec member: an object (kept with its numbers as doubles) or null. Any other kind
// leaves the field null and is reported as a mismatch, while the other members still decode.
void SpecField(json::RecordReader& reader, std::string_view key, json::Json& out) {
  const json::Json* member = reader.Find(key);
  if (member == nullptr || member->is_null()) return;
  if (!member->is_object()) {
    reader.Keep(Error("cannot decode " + std::string(json::KindName(*member)) +
                      " into field Latest." + std::string(key) + " of type object"));
    return;
  }
  out = AsGeneric(*member);
}

}  // namespace

json::Json AsGeneric(const json::Json& value) {
  switch (value.type()) {
    case json::Json::value_t::number_integer:
      return static_cast<double>(value.get<std::int64_t>());
    case json::Json::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case json::Json::value_t::array: {
      json::Json out = json::Json::array();
      for (const json::Json& item : value) out.push_back(AsGeneric(item));
      return out;
    }
    case json::Json::value_t::object: {
      json::Json out = json::Json::object();
      for (const auto& [key, member] : value.items()) out[key] = AsGeneric(member);
      return out;
    }
    default:
      return value;
  }
}

void Latest::Decode(json::RecordReader& reader) {
  reader.Field("_id", id)
      .Field("name", name)
      .Field("versionMajor", version_major)
      .Field("id", old_id)
      .Field("versionMinor", version_minor)
      .Field("disabled", disabled);
  SpecField(reader, "flowSpec", flow_spec);
  SpecField(reader, "triggerSpec", trigger_spec);
  SpecField(reader, "inSpec", in_spec);
  SpecField(reader, "outSpec", out_spec);
  reader.Field("projectName", project_name);
}

void ID::Decode(json::RecordReader& reader) {
  reader.Field("name", name).Field("versionMajor", version_major);
}

void Content::Decode(json::RecordReader& reader) {
  reader.Record("_id", id).Record("latest", latest).List("history", history);
  reader.Field("projectName", project_name);
}

void Pipeline::Decode(json::RecordReader& reader) {
  reader.List("content", content)
      .Field("last", last)
      .Field("totalPages", total_pages)
      .Field("totalElements", total_elements)
      .Field("number", number)
      .Field("first", first)
      .Field("numberOfElements", number_of_elements)
      .Field("size", size);
}

}  // namespace lumetra::pipelines
