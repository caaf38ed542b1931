// Tavorin's entry in the web page.
#include "platform/web/web_host.h"
#include "tavorin/tavorin.h"

int main(int argc, char** argv) { return pc::web_main(argc, argv, {"tavorin", "Tavorin", tavorin::main_routine}); }
