/*
 * Ties the JSON keys of the platform's pipeline answers to the fields of the record types. Each
 * Decode passes its fields by name to the reader it is given, and the page record leads through
 * its content list to the nested name, version and history records.
 */
#include "pipelines/records.h"

namespace lumetra::pipelines {

void Latest::Decode(json::RecordReader& reader) {
  // The names cross over: "_id" fills id, while the plain "id" fills old_id.
  reader.Field("_id", id)
      .Field("name", name)
      .Field("versionMajor", version_major)
      .Field("id", old_id)
      .Field("versionMinor", version_minor)
      .Field("disabled", disabled);
  // A spec that is not an object leaves the field null; the other members still decode.
  reader.GenericObject("flowSpec", flow_spec, "Latest.flowSpec")
      .GenericObject("triggerSpec", trigger_spec, "Latest.triggerSpec")
      .GenericObject("inSpec", in_spec, "Latest.inSpec")
      .GenericObject("outSpec", out_spec, "Latest.outSpec")
      .Field("projectName", project_name);
}

void SearchVersion::Decode(json::RecordReader& reader) {
  // There is no major version among these keys; a listing takes it from the ID record of the
  // enclosing Content.
  reader.Field("_id", id)
      .Field("versionMinor", version_minor)
      .Field("disabled", disabled)
      .Field("projectName", project_name);
}

void ID::Decode(json::RecordReader& reader) {
  reader.Field("name", name).Field("versionMajor", version_major);
}

void Content::Decode(json::RecordReader& reader) {
  // Here "_id" is a nested object with name and major version, not a string as in the version
  // records.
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
