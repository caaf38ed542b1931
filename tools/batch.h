// Commands that turn one or more input files into outputs in one process:
// one input with -o OUT (or the standard output), or any number with
// -d OUTDIR, each written there under its own name with a new extension.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace tools {

struct BatchJob {
    std::string input;
    std::string output;  // "-" for the standard output
};

// The jobs the words ask for, or nothing after a message on `err` (with
// `code` set): -o and -d together, several inputs without -d, the standard
// input with -d, or two inputs that would write the same output. -d makes
// the folder when it is missing. Without -o and -d the one output is the
// standard output when `standard_output_default`, else a usage error.
std::optional<std::vector<BatchJob>> batch_jobs(const Arguments& args, const std::string& extension,
                                                bool standard_output_default, const std::string& usage,
                                                std::ostream& err, int& code);

// Runs `one` for every job in turn; one failing file does not stop the
// others. The worst exit code of them.
int run_batch(const std::vector<BatchJob>& jobs, const std::function<int(const BatchJob&)>& one);

}  // namespace tools
