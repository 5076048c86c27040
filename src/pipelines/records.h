#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/decode.h"

namespace lumetra::pipelines {

// One version of a pipeline as the platform describes it; also the single-pipeline answer.
struct Latest {
  static constexpr const char* kTypeName = "Latest";
  std::string id;  // "_id": identifier of this version
  std::string name;
  std::int64_t version_major = 0;
  std::string old_id;  // "id": the identifier the single-pipeline view shows
  std::int64_t version_minor = 0;
  bool disabled = false;
  // The four specs: an object, or null when absent. Numbers are doubles, as in any
  // generic platform object.
  json::Json flow_spec;
  json::Json trigger_spec;
  json::Json in_spec;
  json::Json out_spec;
  std::string project_name;
  void Decode(json::RecordReader& reader);
};

// The name and major version of a search result ("_id").
struct ID {
  std::string name;
  std::int64_t version_major = 0;
  void Decode(json::RecordReader& reader);
};

// A version as a search page is read: the members of Latest that the listing shows. The specs
// are passed over unread, so a page of many pipelines holds no generic documents.
struct SearchVersion {
  std::string id;  // "_id"
  std::int64_t version_minor = 0;
  bool disabled = false;
  std::string project_name;
  void Decode(json::RecordReader& reader);
};

// One pipeline of a search page.
struct Content {
  ID id;
  SearchVersion latest;
  std::vector<SearchVersion> history;
  std::string project_name;
  void Decode(json::RecordReader& reader);
};

// One page of the pipeline search.
struct Pipeline {
  static constexpr const char* kTypeName = "Pipeline";
  std::vector<Content> content;
  bool last = false;
  std::int64_t total_pages = 0;
  std::int64_t total_elements = 0;
  std::int64_t number = 0;
  bool first = false;
  std::int64_t number_of_elements = 0;
  std::int64_t size = 0;
  void Decode(json::RecordReader& reader);
};

}  // namespace lumetra::pipelines
