/*
 * Sorts a caught exception by type and shows it in a message box, on behalf of the guarded-block
 * templates. Each function rethrows the pointer it is given, which must not be null, so that its
 * catch clauses can match the type. The two file variants catch platform::FileError alone and let
 * other exceptions travel on to the caller.
 */
#include "core/util/GuardedBlock.h"

#include <new>

#include "core/util/CSeException.h"
#include "core/util/CUtilFormat.h"
#include "core/util/PackException.h"
#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace guarded_detail {

void ReportAnyException(std::exception_ptr error)
{
    using platform::MB_ICONERROR;
    try {
        std::rethrow_exception(error);
    } catch (const CSeException& e) {
        e.ReportError(MB_ICONERROR, 0);
    } catch (PackException& e) {
        e.Report();
    } catch (const char* text) {
        platform::ShowMessageBox(text ? text : "", MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_OUT_OF_MEMORY), MB_ICONERROR);
    } catch (const platform::FileError& e) {
        platform::ShowMessageBox(e.what(), MB_ICONERROR);
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), MB_ICONERROR);
    } catch (...) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_UNKNOWN_EXCEPTION), MB_ICONERROR);
    }
}

bool ReportFileErrorOrRethrow(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::FileError& e) {
        platform::ShowMessageBox(e.what(), platform::MB_OK);
    }
    // Reached only after a file error was shown; the guard returns this value as its own result.
    return false;
}

bool ReportFileAccessErrorOrRethrow(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::FileError& e) {
        // Without a path the access line is left out and the reason stands alone.
        const std::string access = e.Path().empty() ? std::string() : CUtil::LoadFormat(IDS_CANT_ACCESS_FILE, e.Path()) + "\n";
        platform::ShowMessageBox(access + e.what(), platform::MB_ICONERROR);
    }
    return false;
}

} // namespace guarded_detail
