#include "core/exchange/PackZip.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilPrompt.h"
#include "core/files/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace fs = std::filesystem;

namespace {

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ArchiveErrorText(zip_t* archive)
{
    return zip_error_strerror(zip_get_error(archive));
}

// The file name as the name of the entry, which an extractor on Windows makes a path of: "\"
// and ":" (a folder or a drive there) and control characters become "_", and so does each byte
// that begins no UTF-8 character, as the entry is marked UTF-8.
std::string EntryName(std::string_view fileName)
{
    std::string name;
    for (std::size_t at = 0; at < fileName.size();) {
        const auto lead = static_cast<unsigned char>(fileName[at]);
        if (lead < 0x80) {
            name += lead < 0x20 || lead == 0x7F || lead == '\\' || lead == ':' ? '_' : static_cast<char>(lead);
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string_view character = fileName.substr(at, length);
        if (character.size() == length && CUtil::IsUtf8(character)) {
            name += character;
            at += length;
        } else {
            name += '_';
            ++at;
        }
    }
    return name;
}

} // namespace

std::optional<std::string> ZipModule::ZipFile(const std::string& zipPath, const std::string& filePath,
                                              const std::string& nameInside) const
{
    // Written beside the archive's place under a name of its own, then put in place whole.
    const std::string temporary = zipPath + ".tmp-zip";
    std::error_code ignored;
    fs::remove(temporary, ignored);
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, zipPath, ZipErrorText(code));
    // Failed or not is said apart from the text: a text can be empty (a language module's).
    std::optional<std::string> failure;
    zip_source_t* source = zip_source_file(archive, filePath.c_str(), 0, -1); // -1: to the file's end
    if (!source) {
        failure = ArchiveErrorText(archive);
    } else if (zip_file_add(archive, nameInside.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        failure = ArchiveErrorText(archive);
        zip_source_free(source);
    }
    if (failure) {
        zip_discard(archive);
        fs::remove(temporary, ignored);
        return CUtil::LoadFormat(IDS_CANNOT_ZIP_BECAUSE, filePath, *failure);
    }
    if (zip_close(archive) != 0) {
        const std::string why = ArchiveErrorText(archive);
        zip_discard(archive);
        fs::remove(temporary, ignored);
        return CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, zipPath, why);
    }
    const fileio::RenameResult placed = fileio::ReplaceFileSynced(temporary, zipPath);
    if (!placed.renamed)
        fs::remove(temporary, ignored);
    if (placed.error != 0)
        return CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, zipPath, std::strerror(placed.error));
    return std::nullopt;
}

int PackZip::ZipThreadProc(const std::string& packagePath)
{
    if (!CUtil::LoadModule(ZipModule::kFileName, platform::MODID_ZIP))
        return 1;
    struct Free {
        ~Free() { CUtil::FreeModule(platform::MODID_ZIP); }
    } freeModule;
    const auto zipper = CUtil::GetModule<ZipModule>(platform::MODID_ZIP);
    if (!zipper || packagePath.empty() || !CUtil::FileExists(packagePath))
        return 1;
    std::string zipPath;
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_ZIP_EXTENSION), zipPath, CUtil::LoadString(IDS_ZIP_FILE), false))
        return 1;
    zipPath = CUtil::SanitizeFileNameInPath(zipPath, false);
    const std::string nameInside = EntryName(fs::path(packagePath).filename().string());
    if (const auto failure = zipper->ZipFile(zipPath, packagePath, nameInside)) {
        platform::ShowMessageBox(*failure, platform::MB_ICONERROR);
        return 1;
    }
    platform::ShowMessageBox(CUtil::LoadFormat(IDS_ZIP_COMPLETED, zipPath), platform::MB_OK);
    return 1;
}
