#pragma once

/** The host-visible parameter IDs. They are stored in saved states and projects, so they
    never change; "gain" is presented to the user as "Mix". */
namespace ParameterIds
{
inline constexpr const char* freeze = "freeze";
inline constexpr const char* shift = "shift";
inline constexpr const char* blur = "blur";
inline constexpr const char* mix = "gain";

inline constexpr int versionHint = 1;
} // namespace ParameterIds
