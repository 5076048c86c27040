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
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("_id", self.id)
        .Field("name", self.name)
        .Field("versionMajor", self.version_major)
        .Field("id", self.old_id)
        .Field("versionMinor", self.version_minor)
        .Field("disabled", self.disabled)
        // A spec that is not an object leaves the field null; the other members still decode.
        .GenericObject("flowSpec", self.flow_spec, "Latest.flowSpec")
        .GenericObject("triggerSpec", self.trigger_spec, "Latest.triggerSpec")
        .GenericObject("inSpec", self.in_spec, "Latest.inSpec")
        .GenericObject("outSpec", self.out_spec, "Latest.outSpec")
        .Field("projectName", self.project_name);
  }
};

// The name and major version of a search result ("_id").
struct ID {
  std::string name;
  std::int64_t version_major = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name).Field("versionMajor", self.version_major);
  }
};

// A version as a search page is read: the members of Latest that the listing shows. The specs
// are passed over unread, so a page of many pipelines holds no generic documents.
struct SearchVersion {
  std::string id;  // "_id"
  std::int64_t version_minor = 0;
  bool disabled = false;
  std::string project_name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("_id", self.id)
        .Field("versionMinor", self.version_minor)
        .Field("disabled", self.disabled)
        .Field("projectName", self.project_name);
  }
};

// One pipeline of a search page.
struct Content {
  ID id;
  SearchVersion latest;
  std::vector<SearchVersion> history;
  std::string project_name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("_id", self.id)
        .Record("latest", self.latest)
        .List("history", self.history)
        .Field("projectName", self.project_name);
  }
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
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.List("content", self.content)
        .Field("last", self.last)
        .Field("totalPages", self.total_pages)
        .Field("totalElements", self.total_elements)
        .Field("number", self.number)
        .Field("first", self.first)
        .Field("numberOfElements", self.number_of_elements)
        .Field("size", self.size);
  }
};

}  // namespace lumetra::pipelines
