// The one place that decides which host a run gets.
#include "platform/runner/headless_host.h"
#include "platform/runner/host_main.h"

namespace pc::runner {

std::unique_ptr<Host> make_host(HostRequest request, HostMaker interactive, std::string& error) {
    if (request.options.headless) return make_headless_host(std::move(request.script).value_or(Script{}));
    if (!interactive) {
        error = "this build has no window: use --headless";
        return nullptr;
    }
    return interactive(std::move(request), error);
}

}  // namespace pc::runner
