#include "app/FrameCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/CommandIds.h"

namespace app {

bool CommandEnabled(int id, const CommandContext& context)
{
    switch (id) {
    case cmd::BASKET_PUT: return context.packageValid;
    case cmd::BASKET_GET: return context.basketCount > 0 && context.packageValid;
    case cmd::BASKET_FLUSH: return context.basketCount > 0;
    case cmd::FILE_PRINT: return false;
    default: return true;
    }
}

std::optional<bool> CommandChecked(int id, const CommandContext& context)
{
    if (id == cmd::VIEW_EDITOR)
        return context.editorShown;
    if (id == cmd::VIEW_TOOL)
        return !context.editorShown;
    return std::nullopt;
}

std::vector<DropStep> PlanDrop(const std::vector<std::string>& paths)
{
    std::vector<DropStep> steps;
    for (const std::string& path : paths) {
        std::string extension = std::filesystem::path(path).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".xml") {
            steps.push_back({DropAction::AddItem, path});
        } else if (extension == ".package") {
            steps.push_back({DropAction::OpenPackage, path});
            break; // the later files of the drop are not looked at
        }
    }
    return steps;
}

SplitDecoder SplitDecoderFor(std::uint32_t type)
{
    switch (type) {
    case 0x42484156: return SplitDecoder::BHAV;
    case 0x53545223:
    case 0x43545353:
    case 0x54544173: return SplitDecoder::STR;
    case 0x42434F4E: return SplitDecoder::BCON;
    case 0x4E524546:
    case 0x50544250: return SplitDecoder::NREF;
    case 0x5452434E: return SplitDecoder::TRCN;
    case 0x54505250: return SplitDecoder::TPRP;
    case 0x43415453:
    case 0x46574156: return SplitDecoder::CATS;
    case 0x4C158081:
    case 0x0C560F39:
    case 0xAC598EAC:
    case 0xEBCF3E27: return SplitDecoder::CPF;
    case 0x474C4F42: return SplitDecoder::GLOB;
    case 0x4F424A66: return SplitDecoder::OBJf;
    case 0x4F424A44: return SplitDecoder::OBJD;
    default: return SplitDecoder::None;
    }
}

const std::vector<KeyBinding>& EditorAccelerators()
{
    static const std::vector<KeyBinding> keys = {
        {"Ctrl+Shift+A", cmd::ITEM_ADD},          {"Ctrl+Shift+D", cmd::ITEM_DELETE},
        {"Ctrl+Shift+U", cmd::ITEM_DUMP},         {"Ctrl+Shift+E", cmd::ITEM_EMPTY_TRASH},
        {"Ctrl+Shift+X", cmd::ITEM_EXTRACT_XML},  {"Ctrl+Shift+C", cmd::ITEM_INSERT_COPY},
        {"Ctrl+O", cmd::FILE_OPEN},               {"Ctrl+Shift+R", cmd::ITEM_RESTORE},
        {"Ctrl+S", cmd::ITEM_SAVE},               {"F6", kNextPane},
        {"Shift+F6", kPreviousPane},
    };
    return keys;
}

} // namespace app
