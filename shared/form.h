// Both programs carry the shared foundation; where a routine has a Tavorin
// form and a Kolvane form (text drawing, name entry, support files, delay
// durations), the program says once at start which one it is.
#pragma once

namespace shared {

enum class Form { Tavorin, Kolvane };

void set_form(Form form);
Form form();

}  // namespace shared
