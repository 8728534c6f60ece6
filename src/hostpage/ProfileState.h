#pragma once

namespace veltrane {

// What one browser profile says of our extension, from least to most telling: a profile
// whose files cannot be read tells nothing, one that lists no such extension says it is not
// installed there.
enum class ProfileState { Unreadable, Absent, Disabled, Enabled };

// Our extension counts as enabled when any profile has it enabled.
inline ProfileState strongerOf(ProfileState a, ProfileState b)
{
    return a < b ? b : a;
}

} // namespace veltrane
