#pragma once

#include "plugin/ParameterTable.h"

/** The host-visible parameter IDs by the names the code uses for them, each checked against the
    table when the code is built. */
namespace ParameterIds
{
inline constexpr const char* freeze = zadazor::parameterWithId ("freeze").id;
inline constexpr const char* shift = zadazor::parameterWithId ("shift").id;
inline constexpr const char* blur = zadazor::parameterWithId ("blur").id;
inline constexpr const char* mix = zadazor::parameterWithId ("gain").id;

inline constexpr int versionHint = 1;
} // namespace ParameterIds
