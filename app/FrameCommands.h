#pragma once
// The main frame's command rules as plain functions: which commands may be chosen and which
// are checked, what a drop of files does and in which order, which decoder splits an item
// of a type, and the keys of the Editor frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PackItem;
class PackNode;

namespace app {

struct CommandContext {
    bool packageValid = false;
    std::size_t basketCount = 0;
    bool editorShown = true; // else the Tool frame
};

// Whether the command may be chosen: the Basket rules, "Print" never, every other command
// always (the package operations check the package themselves).
bool CommandEnabled(int id, const CommandContext& context);
// The check mark of View "Editor" and "Tool"; none for the other commands.
std::optional<bool> CommandChecked(int id, const CommandContext& context);

enum class DropAction { AddItem, OpenPackage };
struct DropStep {
    DropAction action;
    std::string path;
    bool operator==(const DropStep&) const = default;
};
// The steps of a drop, in drop order: a ".xml" file adds the item it describes, a ".package"
// file opens that package and ends the drop; other files are passed over. Extensions are
// compared without regard to case.
std::vector<DropStep> PlanDrop(const std::vector<std::string>& paths);

enum class SplitDecoder { None, BHAV, STR, BCON, NREF, TRCN, TPRP, CATS, CPF, GLOB, OBJf, OBJD };
SplitDecoder SplitDecoderFor(std::uint32_t type);
// A decoder of the kind, of the command's own: the frame's decoders stay bound to the current
// item, which may hold a pending edit of another row. None for SplitDecoder::None.
std::unique_ptr<PackNode> NewSplitDecoder(SplitDecoder decoder);
// What Item "Split" saves of an item of the type: a decoder of its own with the item's header,
// body and footer cut as the item holds them, and no record read (a few kilobytes packed may
// decode to millions). None for a type that is not split.
std::unique_ptr<PackNode> LoadSplitPieces(std::uint32_t type, PackItem& item);

// The Editor frame's keys (accelerator table 101): Ctrl+Shift+A is bound once, though the
// table names it twice; Ctrl+N is shown in the menu but bound to nothing.
struct KeyBinding {
    const char* keys;
    int command;
};
inline constexpr int kNextPane = 57680;
inline constexpr int kPreviousPane = 57681;
const std::vector<KeyBinding>& EditorAccelerators();

} // namespace app
