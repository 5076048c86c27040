/*
 * Writes each record as JSON through the same Members list that decoding uses, so a member added
 * there is both read and written, under one name.
 */
#include "deployments/records.h"

#include "output/json_writer.h"
#include "util/strings.h"

namespace lumetra::deployments {

void Pipeline::WriteJson(output::JsonObjectWriter& writer) const {
  Members(writer, *this);
}

void Environment::WriteJson(output::JsonObjectWriter& writer) const {
  Members(writer, *this);
}

void ActiveConfiguration::WriteJson(output::JsonObjectWriter& writer) const {
  Members(writer, *this);
}

void DeploymentStatus::WriteJson(output::JsonObjectWriter& writer) const {
  Members(writer, *this);
}

void DeploymentElement::WriteJson(output::JsonObjectWriter& writer) const {
  Members(writer, *this);
}

std::string SizeWord(const std::string& configuration_name) {
  // "small-2" gives "SMALL"; a name without "-" is kept whole, since find then returns npos.
  return util::ToUpper(configuration_name.substr(0, configuration_name.find('-')));
}

}  // namespace lumetra::deployments
