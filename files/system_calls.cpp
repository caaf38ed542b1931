/*
 * Keeps one process-wide pointer to the table of calls in force; overrides nest, each restoring
 * the one it found.
 */
#include "files/system_calls.h"

#include <unistd.h>

#include <cstdio>
#include <sys/stat.h>

namespace files {

namespace {

const FileSystemCalls kSystemCalls{::write, ::pwrite, ::pread, ::fchmod, ::fsync, ::rename, ::link};
const FileSystemCalls* current_calls = &kSystemCalls;

}  // namespace

const FileSystemCalls& system_calls() { return kSystemCalls; }

const FileSystemCalls& calls() { return *current_calls; }

ScopedFileSystemCalls::ScopedFileSystemCalls(const FileSystemCalls& calls) : outer_(current_calls) {
    // Only the address is kept, so `calls` must outlive this object.
    current_calls = &calls;
}

ScopedFileSystemCalls::~ScopedFileSystemCalls() { current_calls = outer_; }

}  // namespace files
