/*
 * Holds the program's form, which is Tavorin until set_form changes it.
 */
#include "shared/form.h"

namespace shared {

namespace {
Form current_form = Form::Tavorin;
}

void set_form(Form form) { current_form = form; }

Form form() { return current_form; }

}  // namespace shared
