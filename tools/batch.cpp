/*
 * Works out which file each input is written to, then runs a command's converter over the list.
 * batch_jobs checks the words in full before it touches the disk, so a refused command line leaves
 * no folder behind. Its jobs go to run_batch, which calls the converter for each in order and
 * folds the exit codes into one.
 */
#include "tools/batch.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace tools {

std::optional<std::vector<BatchJob>> batch_jobs(const Arguments& args, const std::string& extension,
                                                bool standard_output_default, const std::string& usage,
                                                std::ostream& err, int& code) {
    auto output = args.value("-o");
    auto folder = args.value("-d");
    // Every refusal before the folder is made is a usage error, so the code is set once here; a
    // folder that cannot be made replaces it. It stays set on success too, so it means something
    // only when nothing is returned.
    code = kExitTrouble;
    if (args.positional.empty()) {
        fail(err, usage, kExitTrouble);
        return std::nullopt;
    }
    if (output && folder) {
        fail(err, "give -o OUT for one file or -d OUTDIR for any number, not both", kExitTrouble);
        return std::nullopt;
    }
    if (!folder) {
        if (args.positional.size() > 1) {
            fail(err, std::to_string(args.positional.size()) + " files need -d OUTDIR, the folder to write them to",
                 kExitTrouble);
            return std::nullopt;
        }
        if (!output && !standard_output_default) {
            fail(err, usage, kExitTrouble);
            return std::nullopt;
        }
        return std::vector<BatchJob>{{args.positional[0], output.value_or("-")}};
    }
    std::vector<BatchJob> jobs;
    std::map<std::string, std::string> written_from;  // output → input
    for (const std::string& input : args.positional) {
        if (is_standard_stream(input)) {
            fail(err, "the standard input has no name to write under -d; give -o OUT", kExitTrouble);
            return std::nullopt;
        }
        // Only the last extension is dropped and the input's own folder is ignored: a/ONE.SEN with
        // -d out and ".txt" gives out/ONE.txt, and b/ONE.SEN gives the same and is refused.
        std::string target = (fs::path(*folder) / fs::path(input).stem()).string() + extension;
        auto [at, fresh] = written_from.emplace(target, input);
        if (!fresh) {
            fail(err,
                 shown_name(at->second) + " and " + shown_name(input) + " would both be written to " +
                     shown_output(target),
                 kExitTrouble);
            return std::nullopt;
        }
        jobs.push_back({input, target});
    }
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec || !fs::is_directory(*folder)) {
        code = fail(err,
                    "cannot make the folder " + shown_output(*folder) + ": " +
                        (ec ? ec.message() : std::string("a file of that name is in the way")),
                    kExitBadFile);
        return std::nullopt;
    }
    return jobs;
}

int run_batch(const std::vector<BatchJob>& jobs, const std::function<int(const BatchJob&)>& one) {
    DeferredFolderSync sync_at_the_end;
    int code = kExitOk;
    // The worst code is the largest number, so a later success cannot hide an earlier failure.
    for (const BatchJob& job : jobs) code = std::max(code, one(job));
    return code;
}

}  // namespace tools
