// The instant that the dates_natural_date*_test.cpp files read their dates at, and their fixture.
#pragma once

#include "dates/natural_date.h"
#include "natural_date_fixture.h"

namespace lumetra::dates::natural_date_cases {

// Wednesday 2024-03-13: 14:30:15.250 UTC, 10:30:15.250 in New York (summer time since Sunday),
// 15:30:15.250 in Berlin (still winter time).
inline const TimePoint kReference = natural_date_testing::Utc("2024-03-13T14:30:15.250");

class NaturalDateTest : public natural_date_testing::ZoneTest {};

}  // namespace lumetra::dates::natural_date_cases
