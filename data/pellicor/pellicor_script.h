// The mode-restoring program's script (data/pellicor/pellicor.sh), built in.
#pragma once

#include <string_view>

namespace drevin_data {

std::string_view pellicor_script();

}  // namespace drevin_data
