// A stored set's status record taken from a unit that holds the set: a unit
// padded for a moment it did not measure carries no time of its own.
#pragma once

#include "datafiles/OnlineLayout.h"
#include "datafiles/SampleFileFormat.h"

#include <cstdint>
#include <string>

// records[0..count) are the records of sets first.. as read from the status
// file SelectCaseStatusFile(layout, path) chose. Each one of a set that the
// file's unit does not hold (a block with no unit, or no value at all) is
// replaced by the record of the first unit in frame order that holds it;
// a set no unit holds keeps the record it has.
void TakeStatusFromHoldingUnits(const OnlineLayout& layout, const std::string& path, std::int64_t first,
                                int count, SampleStatusRecord* records);
