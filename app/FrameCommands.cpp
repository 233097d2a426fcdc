/*
 * Decides the frame's commands from plain arguments and leaves carrying them out to the caller.
 * Enabling and check marks are read from a CommandContext, and a drop becomes an ordered list of
 * steps. Splitting runs as a chain: the resource type picks a SplitDecoder, that picks a new node,
 * and the node then loads the item's pieces. Only the key table outlives a call.
 */
#include "app/FrameCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/CommandIds.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"

namespace app {

bool CommandEnabled(int id, const CommandContext& context)
{
    switch (id) {
    case cmd::BASKET_PUT: return context.packageValid;
    // Get needs both a filled basket and a package to put it in: with three items and no valid
    // package it is off, while Flush stays on.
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
    // No value means the command has no check state, which differs from an unchecked false.
    return std::nullopt;
}

std::vector<DropStep> PlanDrop(const std::vector<std::string>& paths)
{
    // Dropping a.xml, b.txt, c.package, d.xml gives two steps: add a.xml, open c.package. An empty
    // list means nothing in the drop was usable.
    std::vector<DropStep> steps;
    for (const std::string& path : paths) {
        std::string extension = std::filesystem::path(path).extension().string();
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which a plain char of a non-ASCII name can hold.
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
    // Only the type counts here, not the data: an item with CPF content under a type not listed
    // yields None.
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

std::unique_ptr<PackNode> NewSplitDecoder(SplitDecoder decoder)
{
    switch (decoder) {
    case SplitDecoder::BHAV: return std::make_unique<PackNodeBHAV>();
    case SplitDecoder::STR: return std::make_unique<PackNodeSTR>();
    case SplitDecoder::BCON: return std::make_unique<PackNodeBCON>();
    case SplitDecoder::NREF: return std::make_unique<PackNodeNREF>();
    case SplitDecoder::TRCN: return std::make_unique<PackNodeTRCN>();
    case SplitDecoder::TPRP: return std::make_unique<PackNodeTPRP>();
    case SplitDecoder::CATS: return std::make_unique<PackNodeCATS>();
    case SplitDecoder::CPF: return std::make_unique<PackNodeCPF>();
    case SplitDecoder::GLOB: return std::make_unique<PackNodeGLOB>();
    case SplitDecoder::OBJf: return std::make_unique<PackNodeOBJf>();
    case SplitDecoder::OBJD: return std::make_unique<PackNodeOBJD>();
    // Leaving out a default lets compilers that check enum switches report a decoder added to the
    // enum but not here.
    case SplitDecoder::None: break;
    }
    return nullptr;
}

std::unique_ptr<PackNode> LoadSplitPieces(std::uint32_t type, PackItem& item)
{
    // Null for a type that is not split, so callers test the result before using it.
    std::unique_ptr<PackNode> node = NewSplitDecoder(SplitDecoderFor(type));
    if (node)
        node->LoadPieces(&item);
    return node;
}

const std::vector<KeyBinding>& EditorAccelerators()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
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
