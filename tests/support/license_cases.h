/*
 * Pairs JSON license answers with the exact text expected for them, column padding included. Each
 * table holds a header, a row of dashes, one realm row and a final newline. The plan decides which
 * columns follow the first five, so a change to a heading, a width or the zero marker in the view
 * has to be made here too. Columns are as wide as their longest cell plus three spaces: "realm-a"
 * makes the first one 10 wide.
 */
#pragma once

// The realm view of `get license` under each licence model: the platform's answer and the table
// printed for realm "realm-a". Read by the unit tests of the view and the end-to-end tests of the
// command, so both hold the program to the same tables.

namespace testsupport {

// `body` is the answer as JSON text, and `table` is the complete output for it, not a fragment.
struct RealmLicenseCase {
  const char* body;
  const char* table;
};

// Zero prints as "-", as the first case shows for its production pipelines. That case also derives
// a column: used licenses are 10 minus the 4 available, so 6. In the capacity case the 25 licenses
// fill both contracted columns, and the used credits come from licensesDeployed. In the
// subscription cases the contracted pipelines come from the test entry alone: the last case prints
// 6 and not production's 99, and the one without a test entry prints "-" although production
// allows 8.
inline constexpr RealmLicenseCase kRealmLicenseCases[] = {
    {R"({"planName": "Pipeline Based Model", "pipelineBasedModel": {"licenses": 10,
          "licensesAvailable": 4, "environment": {"test": {"usedPipeline": 3},
          "prod": {"usedPipeline": 0}}}})",
     "REALM     MODEL                  CONTRACTED-PIPELINES   USED-TEST-PIPELINES   "
     "USED-PROD-PIPELINES   CONTRACTED-LICENSES   USED-LICENSES\n"
     "---       ---                    ---                    ---                   "
     "---                   ---                   ---\n"
     "realm-a   Pipeline Based Model   10                     3                     "
     "-                     10                    6\n"},
    {R"({"planName": "Capacity Based Model", "capacityBasedModel": {"licenses": 25,
          "licensesAvailable": 1, "environment": {"test": {"usedPipeline": 1,
          "licensesDeployed": 4}, "prod": {"usedPipeline": 2, "licensesDeployed": 9}}}})",
     "REALM     MODEL                  CONTRACTED-PIPELINES   USED-TEST-PIPELINES   "
     "USED-PROD-PIPELINES   CONTRACTED-CREDITS   USED-TEST-CREDITS   USED-PROD-CREDITS\n"
     "---       ---                    ---                    ---                   "
     "---                   ---                  ---                 ---\n"
     "realm-a   Capacity Based Model   25                     1                     "
     "2                     25                   4                   9\n"},
    // The Unbundle model is shown as the Subscription model; a missing "test" entry is zeros.
    {R"({"planName": "Unbundle Based Model", "subscriptionBasedModel": {"environment": {
          "prod": {"subscription": {"allowedPipeline": 8, "usedPipeline": 5},
                   "rtu": {"allowedRtu": 40, "usedRtu": 12}}}}})",
     "REALM     MODEL                      CONTRACTED-PIPELINES   USED-TEST-PIPELINES   "
     "USED-PROD-PIPELINES   CONTRACTED-TEST-RTU   USED-TEST-RTU   CONTRACTED-PROD-RTU   "
     "USED-PROD-RTU\n"
     "---       ---                        ---                    ---                   "
     "---                   ---                   ---             ---                   "
     "---\n"
     "realm-a   Subscription Based Model   -                      -                     "
     "5                     -                     -               40                    "
     "12\n"},
    {R"({"planName": "Subscription Based Model", "subscriptionBasedModel": {"environment": {
          "test": {"subscription": {"allowedPipeline": 6, "usedPipeline": 1},
                   "rtu": {"allowedRtu": 20, "usedRtu": 2}},
          "prod": {"subscription": {"allowedPipeline": 99, "usedPipeline": 3},
                   "rtu": {"allowedRtu": 30, "usedRtu": 0}}}}})",
     "REALM     MODEL                      CONTRACTED-PIPELINES   USED-TEST-PIPELINES   "
     "USED-PROD-PIPELINES   CONTRACTED-TEST-RTU   USED-TEST-RTU   CONTRACTED-PROD-RTU   "
     "USED-PROD-RTU\n"
     "---       ---                        ---                    ---                   "
     "---                   ---                   ---             ---                   "
     "---\n"
     "realm-a   Subscription Based Model   6                      1                     "
     "3                     20                    2               30                    "
     "-\n"},
};

}  // namespace testsupport
