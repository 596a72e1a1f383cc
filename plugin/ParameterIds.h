#pragma once

#include "plugin/ParameterTable.h"

/** The host-visible parameter IDs by the names the code uses for them, in the table's order. */
namespace ParameterIds
{
inline constexpr const char* freeze = zadazor::parameterTable[0].id;
inline constexpr const char* shift = zadazor::parameterTable[1].id;
inline constexpr const char* blur = zadazor::parameterTable[2].id;
inline constexpr const char* mix = zadazor::parameterTable[3].id;

inline constexpr int versionHint = 1;
} // namespace ParameterIds
