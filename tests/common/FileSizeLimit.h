#pragma once

// A nearly full disk for the scope of a test: the file size limit is lowered
// so that a write past it fails, as it would on a full file system. SIGXFSZ
// is left alone: the station's writers ignore it themselves, so the write
// fails with EFBIG; a writer that did not would end the test, as it would end
// the station. (Tests run as root; a read-only folder would not stop a write.)

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
};
