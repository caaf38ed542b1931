// Our temporary files: a save writes the new bytes to a hidden file beside
// the one it replaces, then renames it over. The name is a pattern only we
// make, ".NAME.drevin-XXXXXX", so one left behind by a run that was killed
// can be told from anyone else's file and removed later. Both the emulated
// PC and the drevin tool write through it; no platform here.
#pragma once

#include <string>
#include <string_view>

namespace shared::formats {

// The mkstemp template for a temporary file beside `name` (a bare file name,
// no folder): ".NAME.drevin-XXXXXX".
std::string temporary_template(std::string_view name);

// An entry name of that pattern, with the six characters mkstemp fills in.
bool is_our_temporary(std::string_view entry);

// Removes from `folder` every regular file of our pattern whose last change
// is older than the start of this process: a run that was killed left it,
// since a run writing now made its own after we started. Gives how many
// went.
int remove_stale_temporaries(const std::string& folder);

}  // namespace shared::formats
