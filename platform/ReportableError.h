#pragma once
// An error of the program's own that knows how to tell the user about itself: its own box and
// text, or nothing when it is meant to be silent. Whatever catches one without a handler of
// its own (the thread launcher's net around a worker) lets it report itself.

namespace platform {

class ReportableError {
public:
    virtual ~ReportableError() = default;
    virtual void Report() = 0;

protected:
    ReportableError() = default;
    ReportableError(const ReportableError&) = default;
    ReportableError& operator=(const ReportableError&) = default;
};

} // namespace platform
