#include "platform/host_main.h"
#include "tavorin/tavorin.h"

int main(int argc, char** argv) {
    return pc::host_main(argc, argv, {"tavorin", "Tavorin", tavorin::main_routine});
}
