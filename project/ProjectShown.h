// Whether the window shows a project of its own.
#pragma once

#include "model/ProjectState.h"

// New, run, opened or continued: what the bars save and what closing it
// writes belong to that project.
inline bool IsProjectShown(const CProjectState& state) {
    return state.m_nProjectState != PROJECT_NONE && state.HasProjectPath();
}
