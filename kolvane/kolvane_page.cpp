// Kolvane's entry in the web page.
#include "platform/web/web_host.h"
#include "kolvane/kolvane.h"

int main(int argc, char** argv) { return pc::web_main(argc, argv, {"kolvane", "Kolvane", kolvane::main_routine}); }
