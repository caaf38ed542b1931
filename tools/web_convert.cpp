// The converters of `drevin pal` and `drevin sen` for the web page, in a
// module of their own: the page writes the input into the module's files,
// runs the same command words as the command line and reads the output back.
#include <emscripten.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/subcommands.h"

namespace {

std::string last_out, last_err;

// Emscripten starts with the mask 0777: the commands' files and the page's
// folders would get no permissions at all. Set as the module starts.
const bool usual_mask = (umask(022), true);

}  // namespace

extern "C" {

// Runs "pal WORDS..." or "sen WORDS..." (words separated by newlines) and
// returns the command's exit status; its output and errors stay for
// web_convert_out() and web_convert_err().
EMSCRIPTEN_KEEPALIVE int web_convert(const char* joined_words) {
    std::vector<std::string> words;
    std::istringstream in(joined_words);
    for (std::string word; std::getline(in, word);) words.push_back(word);
    std::ostringstream out, err;
    int status = 2;
    if (!words.empty() && words[0] == "pal") {
        status = tools::dispatch("pal", tools::pal_converter_commands(), std::span(words).subspan(1), out, err);
    } else if (!words.empty() && words[0] == "sen") {
        status = tools::dispatch("sen", tools::sen_converter_commands(), std::span(words).subspan(1), out, err);
    } else {
        err << "only pal and sen commands run in the page\n";
    }
    last_out = out.str();
    last_err = err.str();
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* web_convert_out() { return last_out.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* web_convert_err() { return last_err.c_str(); }
}
