#pragma once
// The one way the package code stops an error: the operation's body runs inside a guarded
// block, whatever it throws is shown to the user in one message box, and the caller only
// sees the operation's failure value. Nothing is retried or rolled back.
//
// RunGuarded catches everything, in this order: CSeException, PackException, a text thrown
// as a character pointer, running out of memory, platform::FileError, any other standard
// exception, anything else. RunFileGuarded is the narrow form for reads and exports outside
// the package: it shows a file error in a plain box and lets every other exception through.
// RunFileAccessGuarded is that form for a file the user named to be written: the box says
// "Can't access file %s" with the file, and the reason on the next line.

#include <exception>
#include <type_traits>
#include <utility>

namespace guarded_detail {
void ReportAnyException(std::exception_ptr error);
bool ReportFileErrorOrRethrow(std::exception_ptr error);
bool ReportFileAccessErrorOrRethrow(std::exception_ptr error);
} // namespace guarded_detail

// Runs body; returns its result, or failure when anything was thrown and reported.
// A body without a result gives true on success and false on failure.
template <typename Body>
auto RunGuarded(Body&& body)
{
    using Result = std::invoke_result_t<Body&>;
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
            return true;
        } else {
            return Result(body());
        }
    } catch (...) {
        guarded_detail::ReportAnyException(std::current_exception());
        if constexpr (std::is_void_v<Result>)
            return false;
        else
            return Result{};
    }
}

template <typename Body, typename Result>
Result RunGuarded(Body&& body, Result failure)
{
    try {
        return body();
    } catch (...) {
        guarded_detail::ReportAnyException(std::current_exception());
        return failure;
    }
}

// Runs body; a file error is shown in a plain box and gives false, other exceptions pass.
template <typename Body>
bool RunFileGuarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        return guarded_detail::ReportFileErrorOrRethrow(std::current_exception());
    }
}

// As RunFileGuarded; a file error is shown in an error box as "Can't access file %s" with the
// file's path, followed on the next line by what went wrong.
template <typename Body>
bool RunFileAccessGuarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        return guarded_detail::ReportFileAccessErrorOrRethrow(std::current_exception());
    }
}
