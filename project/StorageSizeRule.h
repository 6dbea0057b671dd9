// The storage rule's size split, seen from the project it looks at.
#pragma once

#include "model/ProjectState.h"
#include "model/StorageRule.h"

// A data file of the project (a unit's, or the run's single one) reaches
// the rule's split size.
bool IsSizeLimitReached(const CProjectState& state, const StorageRuleSettings& rule);
// The rule names projects and splits them by size, and the project already
// reaches the size: a run stored into it moves on to the next project at
// its first set.
bool IsProjectFull(const CProjectState& state, const StorageRuleSettings& rule);
