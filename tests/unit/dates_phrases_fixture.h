// The instant that the dates_phrases*_test.cpp files read their phrases at, and their fixture.
#pragma once

#include "dates/natural_date.h"
#include "natural_date_fixture.h"

namespace lumetra::dates::phrase_cases {

// Tuesday 2026-12-15 14:30:15.250 UTC, which is Wednesday 2026-12-16 01:30:15.250 in Sydney.
inline const TimePoint kReference = natural_date_testing::Utc("2026-12-15T14:30:15.250");

class NaturalDatePhrasesTest : public natural_date_testing::ZoneTest {};

// A phrase and the instants it reads as in UTC and in Sydney.
struct PhraseCase {
  const char* text;
  const char* in_utc;     // the instant read with TZ=UTC, written in UTC
  const char* in_sydney;  // the instant read with TZ=Sydney, written in UTC; nullptr: the same
};

}  // namespace lumetra::dates::phrase_cases
