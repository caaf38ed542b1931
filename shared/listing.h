// The names of the plain files of the current directory that match a DOS
// wildcard pattern, in the directory's own order, in upper-case 8.3 form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace shared {

// Hands each match's name to `store` with its number (1, 2, ...), up to
// `limit` names; gives the count.
int16_t list_matches(std::string_view pattern, int limit, const std::function<void(int16_t, std::string)>& store);

}  // namespace shared
